#include "execute/identity.hpp"

#include <fmt/format.h>

#include "identity_args.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {

namespace request = protocol::request;
namespace response = protocol::response;

std::string predefined_profile_line(const protocol::PredefinedProfileInfo& info) {
  return fmt::format("{}: {} (model={} device={})\n", shown(info.id), shown(info.display_name), shown(info.model),
                     shown(info.device));
}

std::string app_identity_line(const std::optional<protocol::AppDeviceIdentityOverride>& override_) {
  if (!override_) return "<no per-app override; global profile applies>\n";
  return fmt::format("{}: {} suffix={}\n", shown(override_->package_name), describe_identity_profile(override_->profile),
                     override_->append_korvo_suffix);
}

namespace {

Status print_settings_answer(const DaemonEndpoint& daemon, protocol::AdminRequestPayload payload) {
  return print_reply<response::DeviceIdentitySettings>(
      daemon, std::move(payload), [](const auto& settings) { return print_identity_settings(settings) + "\n"; });
}

}  // namespace

Status run_command(const command::IdentityListProfiles&, const DaemonEndpoint& daemon) {
  return print_each<response::PredefinedDeviceIdentityProfiles>(daemon, request::ListPredefinedDeviceIdentityProfiles{},
                                                                predefined_profile_line);
}

Status run_command(const command::IdentityShow&, const DaemonEndpoint& daemon) {
  return print_settings_answer(daemon, request::GetDeviceIdentitySettings{});
}

Status run_command(const command::IdentityGetApp& command, const DaemonEndpoint& daemon) {
  return print_reply<response::AppDeviceIdentityProfile>(
      daemon, request::GetAppDeviceIdentityProfile{command.package_name}, app_identity_line);
}

Status run_command(const command::IdentitySet& command, const DaemonEndpoint& daemon) {
  return print_settings_answer(daemon,
                               request::SetGlobalDeviceIdentityProfile{command.profile, command.append_korvo_suffix});
}

Status run_command(const command::IdentitySetApp& command, const DaemonEndpoint& daemon) {
  return print_settings_answer(
      daemon, request::SetAppDeviceIdentityProfile{command.package_name, command.profile, command.append_korvo_suffix});
}

Status run_command(const command::IdentityClearApp& command, const DaemonEndpoint& daemon) {
  return print_settings_answer(daemon, request::ClearAppDeviceIdentityProfile{command.package_name});
}

}  // namespace korvo::cli
