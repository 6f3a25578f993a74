#include "execute/synthetic_gamepads.hpp"

#include <fmt/format.h>

#include "korvo/protocol/interaction.hpp"
#include "korvo/support/file.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace request = protocol::request;
namespace response = protocol::response;

Status answer_gamepad_request(const DaemonEndpoint& daemon, p::AdminRequestPayload payload) {
  auto reply = request_any(daemon, std::move(payload));
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (const auto* state = reply->get_if<response::SyntheticGamepadState>()) {
    write_stdout_lines(p::to_json_indented(state->value) + "\n");
    return {};
  }
  if (reply->holds_alternative<response::Ack>()) return {};
  return std::unexpected(unexpected_payload_error(*reply));
}

// The request of a file-driven subcommand: the file's record in it, or the file's error.
template <class Record, class Request>
Status answer_with_file(const DaemonEndpoint& daemon, const std::string& json_path) {
  auto record = read_record_file<Record>(json_path);
  if (!record) return std::unexpected(std::move(record.error()));
  return answer_gamepad_request(daemon, Request{std::move(*record)});
}

}  // namespace

Status run_command(const command::SyntheticGamepadsSet& c, const DaemonEndpoint& daemon) {
  return answer_with_file<std::vector<p::HostGamepadDevice>, request::SetSyntheticGamepads>(daemon, c.json_path);
}

Status run_command(const command::SyntheticGamepadsButton& c, const DaemonEndpoint& daemon) {
  return answer_with_file<p::GamepadButtonEvent, request::InjectSyntheticGamepadButton>(daemon, c.json_path);
}

Status run_command(const command::SyntheticGamepadsAxes& c, const DaemonEndpoint& daemon) {
  return answer_with_file<p::GamepadAxesEvent, request::InjectSyntheticGamepadAxes>(daemon, c.json_path);
}

Status run_command(const command::SyntheticGamepadsState&, const DaemonEndpoint& daemon) {
  return answer_gamepad_request(daemon, request::GetSyntheticGamepadState{});
}

Status run_command(const command::SyntheticGamepadsClearRumble&, const DaemonEndpoint& daemon) {
  return answer_gamepad_request(daemon, request::ClearSyntheticGamepadRumble{});
}

}  // namespace korvo::cli
