#include "execute/apps.hpp"

#include <fmt/format.h>

#include "stdout_writer.hpp"

namespace korvo::cli {

namespace request = protocol::request;
namespace response = protocol::response;

std::string installed_app_line(const protocol::AppSummary& app) {
  return fmt::format("{}{}\n", shown(app.package_name()), abi_mismatch_suffix(app));
}

request::LaunchApp launch_request(const command::Launch& launch) {
  request::LaunchApp out;
  out.package_name = launch.package_name;
  out.activity_name = launch.activity_name;
  out.headless = launch.headless;
  if (!launch.display_sinks.empty()) out.display_sinks = launch.display_sinks;
  out.self_test_target_class = launch.self_test_target_class;
  out.self_test_target_substring = launch.self_test_target_substring;
  out.self_test_type_text = launch.self_test_type;
  return out;
}

Status run_command(const command::ListInstalled&, const DaemonEndpoint& daemon) {
  return print_each<response::InstalledApps>(daemon, request::ListInstalledApps{}, installed_app_line);
}

Status run_command(const command::ListRunning&, const DaemonEndpoint& daemon) {
  return print_each<response::RunningApps>(
      daemon, request::ListRunningApps{},
      [](const protocol::RunningAppSummary& app) { return shown(app.package_name) + "\n"; });
}

Status run_command(const command::Install& install, const DaemonEndpoint& daemon) {
  return print_reply<response::InstalledApp>(
      daemon, request::InstallApp{install.apk_path},
      [](const protocol::AppSummary& app) { return "installed " + installed_app_line(app); });
}

Status run_command(const command::Launch& launch, const DaemonEndpoint& daemon) {
  return print_reply<response::LaunchedRuntime>(
      daemon, launch_request(launch), [](const protocol::LaunchedRuntimeSummary& runtime) {
        return fmt::format("launched {} pid={}\n", shown(runtime.package_name), runtime.pid);
      });
}

Status run_command(const command::Stop& stop, const DaemonEndpoint& daemon) {
  return request_ignoring_reply(daemon, request::StopApp{stop.package_name});
}

Status run_command(const command::Uninstall& uninstall, const DaemonEndpoint& daemon) {
  return request_ignoring_reply(daemon, request::UninstallApp{uninstall.package_name});
}

Status run_command(const command::ClearData& clear, const DaemonEndpoint& daemon) {
  return request_ignoring_reply(daemon, request::ClearAppData{clear.package_name});
}

Status run_command(const command::PackageCacheRefresh& refresh, const DaemonEndpoint& daemon) {
  if (auto sent = request_ignoring_reply(daemon, request::RefreshPackageDiscovery{refresh.package_name}); !sent)
    return sent;
  if (refresh.package_name) {
    print("refreshed package cache for {}\n", shown(*refresh.package_name));
  } else {
    write_stdout_lines("refreshed package cache for all installed apps\n");
  }
  return {};
}

}  // namespace korvo::cli
