#include "execute/status.hpp"

#include <fmt/format.h>

#include <iterator>

#include "stdout_writer.hpp"

namespace korvo::cli {

namespace request = protocol::request;
namespace response = protocol::response;

std::string status_report(const protocol::DaemonStatusSummary& status) {
  return fmt::format("daemon pid={} installed_apps={} running_apps={}\n", status.daemon_pid, status.installed_app_count,
                     status.running_app_count);
}

std::string health_report(const protocol::DeploymentReadinessProbe& probe) {
  std::string out;
  auto line = [&out](std::string_view name, auto value) {
    fmt::format_to(std::back_inserter(out), "{}={}\n", name, value);
  };
  line("ready", probe.ready);
  line("admin_socket", probe.admin_socket.ready);
  line("launcher_ready_file", probe.launcher_ready_file.ready);
  line("system_ready_file", probe.system_ready_file.ready);
  line("system_server", probe.system_server.ready);
  line("runtime_launch", probe.runtime_launch.ready);
  if (probe.docker) {
    line("docker", probe.docker->ready);
    if (probe.docker->detail) line("docker_detail", shown(*probe.docker->detail));
  }
  for (const auto& reason : probe.failure_reasons) line("failure_reason", shown(reason));
  return out;
}

Status run_command(const command::Status&, const DaemonEndpoint& daemon) {
  return print_reply<response::StatusSummary>(daemon, request::GetStatusSummary{}, status_report);
}

Status run_command(const command::Health&, const DaemonEndpoint& daemon) {
  auto probe = request_value<response::DeploymentReadiness>(daemon, request::GetDeploymentReadiness{});
  if (!probe) return std::unexpected(std::move(probe.error()));
  write_stdout_lines(health_report(*probe));
  if (!probe->ready) return fail("deployment is not ready");
  return {};
}

Status run_command(const command::Shutdown&, const DaemonEndpoint& daemon) {
  auto ack = request_expecting<response::Ack>(daemon, request::Shutdown{});
  if (!ack) return std::unexpected(std::move(ack.error()));
  return {};
}

}  // namespace korvo::cli
