#include "execute/graphics.hpp"

#include <fmt/format.h>

#include <iterator>

#include "setting_args.hpp"

namespace korvo::cli {

std::string graphics_policy_settings_format_cli(const protocol::LauncherGraphicsPolicySettings& settings) {
  std::string out = fmt::format("global: {} profile={} resolution={}", graphics_preference_word(settings.global_preference),
                                graphics_profile_word(settings.global_compat_profile),
                                render_resolution_word(settings.global_render_resolution));
  auto line = std::back_inserter(out);
  for (const auto& app : settings.app_overrides) {
    fmt::format_to(line, "\napp {}: {} profile={}", app.package_name, graphics_preference_word(app.preference),
                   graphics_profile_word(app.compat_profile));
  }
  for (const auto& app : settings.app_render_resolution_overrides) {
    fmt::format_to(line, "\nresolution {}: {}", app.package_name, render_resolution_word(app.policy));
  }
  return out;
}

}  // namespace korvo::cli
