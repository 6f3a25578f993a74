#include "execute/graphics.hpp"

#include <fmt/format.h>

#include <iterator>

#include "korvo/error_tracking/error_tracking.hpp"
#include "setting_args.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

namespace request = protocol::request;
namespace response = protocol::response;

protocol::AdminRequestPayload graphics_request(const CliCommand& command) {
  using namespace korvo::cli::command;
  if (std::holds_alternative<GraphicsListProfiles>(command)) return request::ListGraphicsCompatProfiles{};
  if (std::holds_alternative<GraphicsShow>(command)) return request::GetGraphicsPolicySettings{};
  if (const auto* c = std::get_if<GraphicsSetApp>(&command)) {
    return request::SetAppGraphicsPolicy{c->package_name, c->preference, c->compat_profile};
  }
  if (const auto* c = std::get_if<GraphicsClearApp>(&command)) return request::ClearAppGraphicsPolicy{c->package_name};
  if (const auto* c = std::get_if<GraphicsSetGlobal>(&command)) {
    return request::SetGlobalGraphicsPolicy{c->preference, c->compat_profile};
  }
  if (const auto* c = std::get_if<GraphicsSetGlobalResolution>(&command)) {
    return request::SetGlobalRenderResolution{c->policy};
  }
  if (const auto* c = std::get_if<GraphicsSetAppResolution>(&command)) {
    if (c->policy) return request::SetAppRenderResolution{c->package_name, *c->policy};
    return request::ClearAppRenderResolution{c->package_name};
  }
  fatal_internal_error("non-graphics command passed to graphics executor");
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

Status execute_graphics_command(const CliCommand& command, const DaemonEndpoint& daemon) {
  auto reply = request_any(daemon, graphics_request(command));
  if (!reply) return std::unexpected(std::move(reply.error()));
  // Whatever the command, the answer decides the report.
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

}  // namespace korvo::cli
