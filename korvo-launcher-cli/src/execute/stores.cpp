#include "execute/stores.hpp"

#include <fmt/format.h>

#include "stdout_writer.hpp"

namespace korvo::cli {

std::string store_line(const protocol::AppStoreEntry& entry) {
  return fmt::format("{:<12} {:<10} {}\n", shown(entry.id), entry.installed ? "installed" : "available",
                     shown(entry.display_name));
}

Status install_app_store(const DaemonEndpoint& daemon, std::string_view store_id, const WaitClock& clock) {
  auto stores = list_app_stores(daemon);
  if (!stores) return std::unexpected(std::move(stores.error()));
  if (!has_entry_with_id(*stores, store_id)) {
    return fail(fmt::format("unknown store id `{}` (try `korvo stores list`)", store_id));
  }
  if (has_installed_entry_with_id(*stores, store_id)) {
    print("{} is already installed\n", shown(store_id));
    return {};
  }
  if (auto sent = request_ignoring_reply(daemon, protocol::request::InstallAppStore{std::string(store_id)}); !sent) {
    return sent;
  }
  print("installing {} (resolving latest version, downloading, installing)...\n", shown(store_id));
  flush_stdout();
  const auto deadline = clock.now() + store_install_budget;
  while (true) {
    clock.sleep(store_install_poll_period);
    stores = list_app_stores(daemon);
    if (!stores) return std::unexpected(std::move(stores.error()));
    if (has_installed_entry_with_id(*stores, store_id)) {
      print("installed {}\n", shown(store_id));
      return {};
    }
    if (clock.now() >= deadline) {
      return fail(fmt::format("timed out waiting for {} to install (check daemon logs)", store_id));
    }
  }
}

Status run_command(const command::StoresList&, const DaemonEndpoint& daemon) {
  auto stores = list_app_stores(daemon);
  if (!stores) return std::unexpected(std::move(stores.error()));
  for (const auto& entry : *stores) write_stdout_lines(store_line(entry));
  return {};
}

Status run_command(const command::StoresInstall& command, const DaemonEndpoint& daemon) {
  return install_app_store(daemon, command.store_id, WaitClock::system());
}

}  // namespace korvo::cli
