#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/protocol/messages.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// The runner's exchanges with the daemon: one request per connection, always request id 1,
// through the shared transport. Connection errors are the system's text alone; callers put
// their own context in front. Nothing is retried here.

// The admin socket named by the daemon's bootstrap socket.
Result<std::string> runner_bootstrap_exchange(std::string_view bootstrap_socket);

// One admin request; an Error answer is its message alone.
Result<protocol::AdminResponsePayload> runner_admin_exchange(std::string_view admin_socket,
                                                             protocol::AdminRequestPayload payload);

// The typed requests accept only their expected answer ("expected {}, got {}").
Result<protocol::LaunchedRuntimeSummary> runner_admin_launch_app(std::string_view admin_socket, std::string_view package,
                                                                 const std::optional<std::string>& activity,
                                                                 bool headless);
// The path as text, bytes that are not UTF-8 replaced.
Result<protocol::AppSummary> runner_admin_install_app(std::string_view admin_socket, std::string_view apk_path);
Result<std::vector<protocol::ExtensionEntry>> runner_admin_list_extensions(std::string_view admin_socket);
Result<std::vector<protocol::AppSummary>> runner_admin_list_installed_apps(std::string_view admin_socket);
Status runner_admin_wait_for_first_frame(std::string_view admin_socket, std::string_view display_session_id,
                                         std::uint64_t timeout_ms);

}  // namespace korvo::runner
