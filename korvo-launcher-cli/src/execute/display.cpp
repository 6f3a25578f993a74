#include "execute/display.hpp"

#include <fmt/format.h>

#include "setting_args.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {

namespace request = protocol::request;
namespace response = protocol::response;

namespace {

Status print_settings_answer(const DaemonEndpoint& daemon, protocol::AdminRequestPayload payload) {
  return print_reply<response::DisplaySettings>(
      daemon, std::move(payload), [](const auto& settings) { return describe_display_settings(settings) + "\n"; });
}

Status print_after_abi_settings(const DaemonEndpoint& daemon, protocol::AdminRequestPayload payload,
                                protocol::AbiPreference asked) {
  auto settings = request_expecting<response::AbiSettings>(daemon, std::move(payload));
  if (!settings) return std::unexpected(std::move(settings.error()));
  print("{}\n", abi_preference_text(asked));
  return {};
}

}  // namespace

Status run_command(const command::DisplayShow&, const DaemonEndpoint& daemon) {
  return print_settings_answer(daemon, request::GetDisplaySettings{});
}

Status run_command(const command::DisplayEffective& command, const DaemonEndpoint& daemon) {
  return print_reply<response::EffectiveDisplaySettings>(
      daemon, request::GetEffectiveDisplaySettings{command.package_name},
      [](const protocol::LauncherDisplayConfig& display) { return display_config_text(display) + "\n"; });
}

Status run_command(const command::DisplaySetDefault& command, const DaemonEndpoint& daemon) {
  return print_settings_answer(daemon, request::SetDefaultDisplaySettings{command.display});
}

Status run_command(const command::DisplaySetApp& command, const DaemonEndpoint& daemon) {
  return print_settings_answer(daemon, request::SetAppDisplaySettings{command.package_name, command.display});
}

Status run_command(const command::DisplayClearApp& command, const DaemonEndpoint& daemon) {
  return print_settings_answer(daemon, request::ClearAppDisplaySettings{command.package_name});
}

Status run_command(const command::AbiGetApp& command, const DaemonEndpoint& daemon) {
  return print_reply<response::AppAbiPreference>(daemon, request::GetAppAbiPreference{command.package_name},
                                                 [](std::optional<protocol::AbiPreference> preference) {
                                                   return fmt::format("{}\n", abi_preference_text(preference));
                                                 });
}

Status run_command(const command::AbiSetApp& command, const DaemonEndpoint& daemon) {
  return print_after_abi_settings(daemon, request::SetAppAbiPreference{command.package_name, command.preference},
                                  command.preference);
}

Status run_command(const command::AbiClearApp& command, const DaemonEndpoint& daemon) {
  return print_after_abi_settings(daemon, request::ClearAppAbiPreference{command.package_name},
                                  protocol::AbiPreference::Auto);
}

}  // namespace korvo::cli
