#include "execute/accounts.hpp"

#include <fmt/format.h>

#include "stdout_writer.hpp"

namespace korvo::cli {

namespace request = protocol::request;
namespace response = protocol::response;

std::string format_account_summary(const protocol::AccountSummary& account) {
  return fmt::format("id={} name={} type={} owner={}", account.id, shown(account.name),
                     shown(account.account_type), account.owner_package ? shown(*account.owner_package) : "<none>");
}

Status run_command(const command::Accounts&, const DaemonEndpoint& daemon) {
  return print_each<response::Accounts>(daemon, request::ListAccounts{}, [](const protocol::AccountSummary& account) {
    return format_account_summary(account) + "\n";
  });
}

Status run_command(const command::ReauthenticateAccount& command, const DaemonEndpoint& daemon) {
  auto ack = request_expecting<response::Ack>(daemon, request::ReauthenticateAccount{command.account_id});
  if (!ack) return std::unexpected(std::move(ack.error()));
  print("reauthentication requested for account {}\n", command.account_id);
  return {};
}

}  // namespace korvo::cli
