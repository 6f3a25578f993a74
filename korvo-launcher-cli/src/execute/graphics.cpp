#include "execute/graphics.hpp"

#include <fmt/format.h>

#include <iterator>

#include "setting_args.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

namespace request = protocol::request;
namespace response = protocol::response;

// Whatever the command, the answer decides the report: either of the two graphics reports.
Status answer_graphics_request(const DaemonEndpoint& daemon, protocol::AdminRequestPayload payload) {
  auto reply = request_any(daemon, std::move(payload));
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (const auto* settings = reply->get_if<response::GraphicsPolicySettings>()) {
    write_stdout_lines(graphics_policy_settings_format_cli(settings->value) + "\n");
    return {};
  }
  if (const auto* profiles = reply->get_if<response::GraphicsCompatProfiles>()) {
    std::string out;
    for (const auto& p : profiles->value) {
      fmt::format_to(std::back_inserter(out), "{}: {} ({})\n", shown(p.id), shown(p.display_name),
                     shown(p.vulkan_device_name));
    }
    if (!out.empty()) write_stdout_lines(out);
    return {};
  }
  return std::unexpected(unexpected_payload_error(*reply));
}

}  // namespace

std::string graphics_policy_settings_format_cli(const protocol::LauncherGraphicsPolicySettings& settings) {
  std::string out = fmt::format("global: {} profile={} resolution={}", graphics_preference_word(settings.global_preference),
                                graphics_profile_word(settings.global_compat_profile),
                                render_resolution_word(settings.global_render_resolution));
  auto line = std::back_inserter(out);
  for (const auto& app : settings.app_overrides) {
    fmt::format_to(line, "\napp {}: {} profile={}", shown(app.package_name), graphics_preference_word(app.preference),
                   graphics_profile_word(app.compat_profile));
  }
  for (const auto& app : settings.app_render_resolution_overrides) {
    fmt::format_to(line, "\nresolution {}: {}", shown(app.package_name), render_resolution_word(app.policy));
  }
  return out;
}

Status run_command(const command::GraphicsListProfiles&, const DaemonEndpoint& daemon) {
  return answer_graphics_request(daemon, request::ListGraphicsCompatProfiles{});
}

Status run_command(const command::GraphicsShow&, const DaemonEndpoint& daemon) {
  return answer_graphics_request(daemon, request::GetGraphicsPolicySettings{});
}

Status run_command(const command::GraphicsSetApp& c, const DaemonEndpoint& daemon) {
  return answer_graphics_request(daemon, request::SetAppGraphicsPolicy{c.package_name, c.preference, c.compat_profile});
}

Status run_command(const command::GraphicsClearApp& c, const DaemonEndpoint& daemon) {
  return answer_graphics_request(daemon, request::ClearAppGraphicsPolicy{c.package_name});
}

Status run_command(const command::GraphicsSetGlobal& c, const DaemonEndpoint& daemon) {
  return answer_graphics_request(daemon, request::SetGlobalGraphicsPolicy{c.preference, c.compat_profile});
}

Status run_command(const command::GraphicsSetGlobalResolution& c, const DaemonEndpoint& daemon) {
  return answer_graphics_request(daemon, request::SetGlobalRenderResolution{c.policy});
}

// No policy clears the app's own resolution.
Status run_command(const command::GraphicsSetAppResolution& c, const DaemonEndpoint& daemon) {
  if (c.policy) return answer_graphics_request(daemon, request::SetAppRenderResolution{c.package_name, *c.policy});
  return answer_graphics_request(daemon, request::ClearAppRenderResolution{c.package_name});
}

}  // namespace korvo::cli
