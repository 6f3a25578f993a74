#pragma once

// How every command handler talks to the daemon: one request per connection, the reply checked
// against the variant the command expects, and failures turned into the command's error text.

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/finite_numbers.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/protocol/uuid.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/file.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "korvo/transport/frame.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {

// What a handler needs of the frame: where the daemon's admin socket is.
struct DaemonEndpoint {
  std::string admin_socket;
};

// A command's failure is one error whose text "korvo: " is put before: a transport, framing or
// daemon failure as the round trip gave it (for the daemon's Error answer, its message as the
// daemon wrote it), or one of the texts below.

// "unexpected admin payload: " and the reply's text form, which begins with its variant name;
// `what` names the exchange in place of "admin" where a command's texts say so.
Error unexpected_payload_error(const protocol::AdminResponsePayload& payload, std::string_view what = "admin");
// "failed to write {path}: {reason}".
std::string write_failure_text(std::string_view path, std::string_view reason);

// One round trip whose reply is taken whatever its variant (only a failure or an Error fails).
Result<protocol::AdminResponsePayload> request_any(const DaemonEndpoint& daemon, protocol::AdminRequestPayload payload);

// The same for commands that take any such reply as success, without looking at it.
Status request_ignoring_reply(const DaemonEndpoint& daemon, protocol::AdminRequestPayload payload);

// One round trip that accepts only the reply variant `Reply` (a struct of
// protocol::response); any other variant fails with unexpected_payload_error.
template <class Reply>
Result<Reply> request_expecting(const DaemonEndpoint& daemon, protocol::AdminRequestPayload payload,
                                std::string_view what = "admin") {
  return transport::expect_reply<Reply>(request_any(daemon, std::move(payload)),
                                        [&](const auto& other) { return unexpected_payload_error(other, what); });
}

// The same for a reply that carries one value: the value itself.
template <class Reply>
auto request_value(const DaemonEndpoint& daemon, protocol::AdminRequestPayload payload)
    -> Result<decltype(Reply::value)> {
  auto reply = request_expecting<Reply>(daemon, std::move(payload));
  if (!reply) return std::unexpected(std::move(reply.error()));
  return std::move(reply->value);
}

// A round trip answered by Ack and nothing else.
inline Status request_ack(const DaemonEndpoint& daemon, protocol::AdminRequestPayload payload) {
  auto ack = request_expecting<protocol::response::Ack>(daemon, std::move(payload));
  if (!ack) return std::unexpected(std::move(ack.error()));
  return {};
}

// A report of one reply value: `text(value)` written as one piece.
template <class Reply, class Text>
Status print_reply(const DaemonEndpoint& daemon, protocol::AdminRequestPayload payload, Text text) {
  auto value = request_value<Reply>(daemon, std::move(payload));
  if (!value) return std::unexpected(std::move(value.error()));
  write_stdout_lines(text(*value));
  return {};
}

// A report of a list: one write of `line(item)` per item, in the reply's order.
template <class Reply, class Line>
Status print_each(const DaemonEndpoint& daemon, protocol::AdminRequestPayload payload, Line line) {
  auto items = request_value<Reply>(daemon, std::move(payload));
  if (!items) return std::unexpected(std::move(items.error()));
  for (const auto& item : *items) write_stdout_lines(line(item));
  return {};
}

// A record file a command reads: "failed to read {path}: …" or "failed to parse {path}: …".
// It is the user's input, so it may be a stream (`<(…)`, /dev/stdin, a FIFO); a writer that never
// comes holds the command only until a termination signal. It is read up to what one frame to
// the daemon can carry: a longer one (/dev/zero, a writer that never stops) could never be sent.
// A number beyond its float's range reads as infinity, which the request would carry as null
// and the daemon could not read; the member is named here instead, before anything is sent.
template <class T>
Result<T> read_record_file(const std::string& path) {
  auto bytes = read_input_file(path, transport::max_frame_length);
  if (!bytes) return fail(fmt::format("failed to read {}: {}", path, bytes.error().text));
  auto record = protocol::read_json_document<T>(*bytes);
  if (!record) return fail(fmt::format("failed to parse {}: {}", path, record.error().text()));
  if (auto bad = protocol::first_non_finite_number(*record)) {
    return fail(ErrorKind::InvalidData,
                fmt::format("failed to parse {}: {} is out of range for its number type", path, bad->path));
  }
  return std::move(*record);
}

Result<std::vector<protocol::AppStoreEntry>> list_app_stores(const DaemonEndpoint& daemon);
Result<std::vector<protocol::ExtensionEntry>> list_extensions(const DaemonEndpoint& daemon);
// Nothing when the daemon has no such profile; the caller decides what that means.
Result<std::optional<protocol::InputProfile>> request_input_profile(const DaemonEndpoint& daemon,
                                                                    const protocol::Uuid& profile_id);

// " [no matching ABI: a, b]" for an app whose native code fits no ABI of the runtime; empty
// when it fits or ships no native code.
std::string abi_mismatch_suffix(const protocol::AppSummary& app);
// The exit code in decimal, or "signal" for a process that a signal ended.
std::string crash_exit_code_text(std::optional<std::int32_t> exit_code);
// "auto" also when there is no preference.
std::string_view abi_preference_text(std::optional<protocol::AbiPreference> preference);
// Ids compared byte for byte.
bool has_entry_with_id(std::span<const protocol::AppStoreEntry> entries, std::string_view id);
bool has_installed_entry_with_id(std::span<const protocol::AppStoreEntry> entries, std::string_view id);

}  // namespace korvo::cli
