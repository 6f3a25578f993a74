#include <fmt/format.h>
#include <gtest/gtest.h>

#include "execute/graphics.hpp"
#include "setting_args.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;

TEST(GraphicsWords, RenderResolutionWord) {
  EXPECT_EQ(render_resolution_choice_parse_cli("native"), p::RenderResolutionPolicy::NativeWindow);
  EXPECT_EQ(render_resolution_choice_parse_cli("app"), p::RenderResolutionPolicy::AppControlled);
  for (const char* word : {"Native", " app", "native-window", ""}) {
    auto r = render_resolution_choice_parse_cli(word);
    ASSERT_FALSE(r) << word;
    EXPECT_EQ(r.error(), fmt::format("unknown render resolution `{}` (expected one of: native, app)", word));
  }
}

TEST(GraphicsWords, EveryValueReadsBackFromItsWord) {
  auto list = graphics_profile_word_list();
  EXPECT_EQ(list, (std::array<std::string_view, 5>{"host", "adreno830", "adreno740", "mali-g720", "xclipse950"}));
  for (std::string_view word : list) {
    auto profile = parse_graphics_profile_word(word);
    ASSERT_TRUE(profile) << word;
    EXPECT_EQ(graphics_profile_word(*profile), word);
  }
  for (std::string_view word : {"default", "prefer-gles", "prefer-vulkan"}) {
    EXPECT_EQ(graphics_preference_word(*parse_graphics_preference_word(word)), word);
  }
  for (std::string_view word : {"native", "app"}) {
    EXPECT_EQ(render_resolution_word(*parse_render_resolution_word(word)), word);
  }
}

TEST(GraphicsReport, PolicyLines) {
  p::LauncherGraphicsPolicySettings settings;
  settings.global_preference = p::GraphicsPreference::Default;
  settings.global_compat_profile = p::graphics_compat::Host{};
  settings.global_render_resolution = p::RenderResolutionPolicy::NativeWindow;
  EXPECT_EQ(graphics_policy_settings_format_cli(settings), "global: default profile=host resolution=native");

  settings.app_render_resolution_overrides.push_back({"com.example.game", p::RenderResolutionPolicy::AppControlled});
  settings.app_overrides.push_back({"com.example.game", p::GraphicsPreference::PreferVulkan,
                                    p::graphics_compat::Predefined{{p::PredefinedGraphicsProfile::MaliG720}}});
  settings.app_overrides.push_back({"org.other", p::GraphicsPreference::PreferGles,
                                    p::graphics_compat::Predefined{{p::PredefinedGraphicsProfile::SamsungXclipse950}}});
  EXPECT_EQ(graphics_policy_settings_format_cli(settings),
            "global: default profile=host resolution=native\n"
            "app com.example.game: prefer-vulkan profile=mali-g720\n"
            "app org.other: prefer-gles profile=xclipse950\n"
            "resolution com.example.game: app");
}

}  // namespace
}  // namespace korvo::cli
