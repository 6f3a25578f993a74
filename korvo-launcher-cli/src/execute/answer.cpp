#include "execute/answer.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "korvo/protocol/text_form.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "setting_args.hpp"

namespace korvo::cli {

Error unexpected_payload_error(const protocol::AdminResponsePayload& payload, std::string_view what) {
  std::string text = fmt::format("unexpected {} payload: ", what);
  protocol::write_text_form(text, payload);
  return Error(ErrorKind::InvalidData, std::move(text));
}

std::string write_failure_text(std::string_view path, std::string_view reason) {
  return fmt::format("failed to write {}: {}", path, reason);
}

Result<protocol::AdminResponsePayload> request_any(const DaemonEndpoint& daemon,
                                                   protocol::AdminRequestPayload payload) {
  return transport::send_admin_request(daemon.admin_socket, std::move(payload));
}

Status request_ignoring_reply(const DaemonEndpoint& daemon, protocol::AdminRequestPayload payload) {
  auto reply = request_any(daemon, std::move(payload));
  if (!reply) return std::unexpected(std::move(reply.error()));
  return {};
}

Result<std::vector<protocol::AppStoreEntry>> list_app_stores(const DaemonEndpoint& daemon) {
  return request_value<protocol::response::AppStores>(daemon, protocol::request::ListAppStores{});
}

Result<std::vector<protocol::ExtensionEntry>> list_extensions(const DaemonEndpoint& daemon) {
  return request_value<protocol::response::Extensions>(daemon, protocol::request::ListExtensions{});
}

Result<std::optional<protocol::InputProfile>> request_input_profile(const DaemonEndpoint& daemon,
                                                                    const protocol::Uuid& profile_id) {
  return request_value<protocol::response::InputProfile>(daemon, protocol::request::GetInputProfile{profile_id});
}

std::string abi_mismatch_suffix(const protocol::AppSummary& app) {
  if (app.native_abi_compatible || app.native_abis.empty()) return {};
  return shown(fmt::format(" [no matching ABI: {}]", fmt::join(app.native_abis, ", ")));
}

std::string crash_exit_code_text(std::optional<std::int32_t> exit_code) {
  return exit_code ? fmt::format("{}", *exit_code) : std::string("signal");
}

std::string_view abi_preference_text(std::optional<protocol::AbiPreference> preference) {
  return abi_preference_wire_name(preference.value_or(protocol::AbiPreference::Auto));
}

bool has_entry_with_id(std::span<const protocol::AppStoreEntry> entries, std::string_view id) {
  return std::ranges::any_of(entries, [&](const auto& entry) { return entry.id == id; });
}

bool has_installed_entry_with_id(std::span<const protocol::AppStoreEntry> entries, std::string_view id) {
  return std::ranges::any_of(entries, [&](const auto& entry) { return entry.id == id && entry.installed; });
}

}  // namespace korvo::cli
