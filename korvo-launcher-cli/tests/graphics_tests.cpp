#include <fmt/format.h>
#include <gtest/gtest.h>

#include "execute/execute.hpp"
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

#include "family_fixture.hpp"

namespace korvo::cli {
namespace {

namespace request = protocol::request;
namespace response = protocol::response;

struct Graphics : testing::FamilyTest {
  testing::Outcome graphics(CliCommand command) {
    return run([&] { return run_daemon_command(command, endpoint); });
  }
};

TEST_F(Graphics, EachCommandSendsItsRequest) {
  p::LauncherGraphicsPolicySettings settings;
  settings.global_render_resolution = p::RenderResolutionPolicy::NativeWindow;
  answer("", response::GraphicsPolicySettings{{settings}}, 7);
  const p::GraphicsCompatProfile mali = p::graphics_compat::Predefined{{p::PredefinedGraphicsProfile::MaliG720}};
  const std::vector<CliCommand> commands = {
      command::GraphicsShow{},
      command::GraphicsSetApp{"com.example.game", p::GraphicsPreference::PreferVulkan, mali},
      command::GraphicsClearApp{"com.example.game"},
      command::GraphicsSetGlobal{p::GraphicsPreference::PreferVulkan, p::graphics_compat::Host{}},
      command::GraphicsSetGlobalResolution{p::RenderResolutionPolicy::AppControlled},
      command::GraphicsSetAppResolution{"com.example.game", p::RenderResolutionPolicy::NativeWindow},
      command::GraphicsSetAppResolution{"com.example.game", std::nullopt},
  };
  for (const auto& c : commands) {
    auto out = graphics(c);
    EXPECT_EQ(out.error(), "");
    EXPECT_EQ(out.out, "global: default profile=host resolution=native\n");
  }
  EXPECT_EQ(sent_variants(),
            (std::vector<std::string>{"GetGraphicsPolicySettings", "SetAppGraphicsPolicy", "ClearAppGraphicsPolicy",
                                      "SetGlobalGraphicsPolicy", "SetGlobalRenderResolution", "SetAppRenderResolution",
                                      "ClearAppRenderResolution"}));
  EXPECT_EQ(sent<request::SetAppGraphicsPolicy>()[0],
            (request::SetAppGraphicsPolicy{"com.example.game", p::GraphicsPreference::PreferVulkan, mali}));
  EXPECT_EQ(sent<request::SetGlobalGraphicsPolicy>()[0],
            (request::SetGlobalGraphicsPolicy{p::GraphicsPreference::PreferVulkan, p::graphics_compat::Host{}}));
  EXPECT_EQ(sent<request::SetAppRenderResolution>()[0].policy, p::RenderResolutionPolicy::NativeWindow);
  EXPECT_EQ(sent<request::ClearAppRenderResolution>()[0].package_name, "com.example.game");
}

TEST_F(Graphics, TheAnswerDecidesTheReport) {
  std::vector<p::PredefinedGraphicsProfileInfo> profiles = {
      {p::PredefinedGraphicsProfile::Adreno830, "adreno830", "Adreno 830", "Adreno (TM) 830", "gles"},
      {p::PredefinedGraphicsProfile::MaliG720, "mali-g720", "Mali G720", "", ""},
  };
  answer("ListGraphicsCompatProfiles", response::GraphicsCompatProfiles{{profiles}});
  EXPECT_EQ(graphics(command::GraphicsListProfiles{}).out,
            "adreno830: Adreno 830 (Adreno (TM) 830)\nmali-g720: Mali G720 ()\n");
  answer("ListGraphicsCompatProfiles", response::GraphicsCompatProfiles{});
  auto none = graphics(command::GraphicsListProfiles{});
  EXPECT_EQ(none.error(), "");
  EXPECT_EQ(none.out, "");
  answer("GetGraphicsPolicySettings", response::GraphicsCompatProfiles{{profiles}});
  EXPECT_EQ(graphics(command::GraphicsShow{}).out, "adreno830: Adreno 830 (Adreno (TM) 830)\nmali-g720: Mali G720 ()\n");

  answer("SetGlobalRenderResolution", response::Ack{});
  auto ack = graphics(command::GraphicsSetGlobalResolution{p::RenderResolutionPolicy::AppControlled});
  EXPECT_EQ(ack.error(), "unexpected admin payload: Ack");
  EXPECT_EQ(ack.out, "");
  answer("GetGraphicsPolicySettings", response::Error{"no policy store"});
  EXPECT_EQ(graphics(command::GraphicsShow{}).error(), "no policy store");
}

}  // namespace
}  // namespace korvo::cli
