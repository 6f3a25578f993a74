// `korvo synthetic-gamepads`: virtual controllers of the daemon, described and driven from small
// JSON files; the daemon's state is printed whenever it answers with it.

#include <fmt/format.h>

#include "execute/families.hpp"
#include "korvo/error_tracking/error_tracking.hpp"
#include "korvo/protocol/interaction.hpp"
#include "korvo/support/file.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace request = protocol::request;
namespace response = protocol::response;

Result<p::AdminRequestPayload> gamepad_request(const CliCommand& command) {
  if (const auto* c = std::get_if<command::SyntheticGamepadsSet>(&command)) {
    auto devices = read_record_file<std::vector<p::HostGamepadDevice>>(c->json_path);
    if (!devices) return std::unexpected(std::move(devices.error()));
    return request::SetSyntheticGamepads{std::move(*devices)};
  }
  if (const auto* c = std::get_if<command::SyntheticGamepadsButton>(&command)) {
    auto event = read_record_file<p::GamepadButtonEvent>(c->json_path);
    if (!event) return std::unexpected(std::move(event.error()));
    return request::InjectSyntheticGamepadButton{std::move(*event)};
  }
  if (const auto* c = std::get_if<command::SyntheticGamepadsAxes>(&command)) {
    auto event = read_record_file<p::GamepadAxesEvent>(c->json_path);
    if (!event) return std::unexpected(std::move(event.error()));
    return request::InjectSyntheticGamepadAxes{std::move(*event)};
  }
  if (std::holds_alternative<command::SyntheticGamepadsState>(command)) return request::GetSyntheticGamepadState{};
  if (std::holds_alternative<command::SyntheticGamepadsClearRumble>(command)) {
    return request::ClearSyntheticGamepadRumble{};
  }
  fatal_internal_error("execute_synthetic_gamepads_command only receives synthetic gamepad commands");
}

}  // namespace

Status execute_synthetic_gamepads_command(const CliCommand& command, const DaemonEndpoint& daemon) {
  auto payload = gamepad_request(command);
  if (!payload) return std::unexpected(std::move(payload.error()));
  auto reply = request_any(daemon, std::move(*payload));
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (const auto* state = reply->get_if<response::SyntheticGamepadState>()) {
    write_stdout_lines(p::to_json_indented(state->value) + "\n");
    return {};
  }
  if (reply->holds_alternative<response::Ack>()) return {};
  return std::unexpected(unexpected_payload_error(*reply));
}

}  // namespace korvo::cli
