#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bounds.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"

namespace korvo::runner {

// The runner's exchanges with the daemon: one request per connection, always request id 1,
// through the shared transport. Connection errors are the system's text alone; callers put
// their own context in front. Nothing is retried here. Each reply is awaited for one of the
// bounds (a query's, or a work request's for an install or a launch): a daemon that accepts and
// never answers fails it with "launcher daemon socket {path}: the daemon did not answer within
// {bound}"; a watched termination request ends it at once ("termination requested").

// The admin socket named by the daemon's bootstrap socket.
Result<std::string> runner_bootstrap_exchange(std::string_view bootstrap_socket, const RunnerBounds& bounds);

// One admin request awaited for `bound`; an Error answer is its message alone.
Result<protocol::AdminResponsePayload> runner_admin_exchange(std::string_view admin_socket,
                                                             protocol::AdminRequestPayload payload,
                                                             std::chrono::milliseconds bound);

// The typed requests accept only their expected answer ("expected {}, got {}").
Result<protocol::LaunchedRuntimeSummary> runner_admin_launch_app(std::string_view admin_socket, std::string_view package,
                                                                 const std::optional<std::string>& activity,
                                                                 bool headless, const RunnerBounds& bounds);
// The path as text, bytes that are not UTF-8 replaced.
Result<protocol::AppSummary> runner_admin_install_app(std::string_view admin_socket, std::string_view apk_path,
                                                      const RunnerBounds& bounds);
Result<std::vector<protocol::ExtensionEntry>> runner_admin_list_extensions(std::string_view admin_socket,
                                                                           const RunnerBounds& bounds);
Result<std::vector<protocol::AppSummary>> runner_admin_list_installed_apps(std::string_view admin_socket,
                                                                           const RunnerBounds& bounds);
// The daemon holds the request until the frame comes or its own time-out passes, so the reply is
// awaited for that time-out and a query's bound beyond it.
Status runner_admin_wait_for_first_frame(std::string_view admin_socket, std::string_view display_session_id,
                                         std::uint64_t timeout_ms, const RunnerBounds& bounds);

// A shell-event subscription (its Ack awaited for a query's bound), on which the daemon's
// notifications follow.
Result<UniqueFd> runner_open_shell_events(std::string_view admin_socket, const RunnerBounds& bounds);

}  // namespace korvo::runner
