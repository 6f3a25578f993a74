#pragma once

// The app stores the daemon can put into the runtime: listed, and installed with a bounded wait.

#include <chrono>
#include <string>
#include <string_view>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/support/wait_clock.hpp"

namespace korvo::cli {

inline constexpr std::chrono::milliseconds store_install_poll_period{2000};
inline constexpr std::chrono::seconds store_install_budget{240};

// "{id:<12} {installed|available:<10} {display name}\n".
std::string store_line(const protocol::AppStoreEntry& entry);

// Asks for the install, then lists the stores every poll period until the store shows as
// installed or the budget is spent; `clock` is the test's seam.
Status install_app_store(const DaemonEndpoint& daemon, std::string_view store_id, const WaitClock& clock);

Status run_command(const command::StoresList&, const DaemonEndpoint& daemon);
Status run_command(const command::StoresInstall& command, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
