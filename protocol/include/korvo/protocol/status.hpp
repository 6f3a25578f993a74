#pragma once

// What the daemon reports on itself: its status, the readiness and health of the deployment,
// and the accounts of the Android runtime.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/json.hpp"

namespace korvo::protocol {

struct DaemonStatusSummary {
  std::uint32_t daemon_pid = 0;
  TransportKind transport_kind = TransportKind::AttachedDesktop;
  std::uint32_t installed_app_count = 0;
  std::uint32_t running_app_count = 0;
  friend bool operator==(const DaemonStatusSummary&, const DaemonStatusSummary&) = default;
};

struct DeploymentReadinessCheck {
  bool ready = false;
  std::optional<std::string> detail;
  friend bool operator==(const DeploymentReadinessCheck&, const DeploymentReadinessCheck&) = default;
};

struct DeploymentReadinessProbe {
  bool ready = false;
  DeploymentReadinessCheck admin_socket;
  DeploymentReadinessCheck launcher_ready_file;
  DeploymentReadinessCheck system_ready_file;
  DeploymentReadinessCheck system_server;
  DeploymentReadinessCheck runtime_launch;
  std::optional<DeploymentReadinessCheck> docker;
  std::vector<std::string> failure_reasons;
  friend bool operator==(const DeploymentReadinessProbe&, const DeploymentReadinessProbe&) = default;
};

// An absent docker_reachable (not examined) is not false.
struct DeploymentHealthSummary {
  std::string status;
  bool admin_socket_ready = false;
  bool launcher_ready_file_present = false;
  bool system_ready_file_present = false;
  bool system_server_responsive = false;
  std::optional<std::string> system_server_error;
  std::optional<bool> docker_reachable;
  std::optional<std::string> docker_error;
  friend bool operator==(const DeploymentHealthSummary&, const DeploymentHealthSummary&) = default;
};

// `name` and `account_type` are personal data: the text form hides them.
struct AccountSummary {
  std::uint64_t id = 0;
  std::string name;
  std::string account_type;
  std::optional<std::string> owner_package;
  friend bool operator==(const AccountSummary&, const AccountSummary&) = default;
};

template <>
struct Describe<DaemonStatusSummary> {
  using T = DaemonStatusSummary;
  static constexpr std::string_view name = "DaemonStatusSummary";
  static constexpr auto members = std::tuple{
      required("daemon_pid", &T::daemon_pid), required("transport_kind", &T::transport_kind),
      required("installed_app_count", &T::installed_app_count), required("running_app_count", &T::running_app_count)};
};

template <>
struct Describe<DeploymentReadinessCheck> {
  using T = DeploymentReadinessCheck;
  static constexpr std::string_view name = "DeploymentReadinessCheck";
  static constexpr auto members =
      std::tuple{required("ready", &T::ready), defaulted("detail", &T::detail, omit_when_absent)};
};

template <>
struct Describe<DeploymentReadinessProbe> {
  using T = DeploymentReadinessProbe;
  static constexpr std::string_view name = "DeploymentReadinessProbe";
  static constexpr auto members = std::tuple{
      required("ready", &T::ready),
      required("admin_socket", &T::admin_socket),
      required("launcher_ready_file", &T::launcher_ready_file),
      required("system_ready_file", &T::system_ready_file),
      required("system_server", &T::system_server),
      required("runtime_launch", &T::runtime_launch),
      defaulted("docker", &T::docker, omit_when_absent),
      defaulted("failure_reasons", &T::failure_reasons, omit_when_empty)};
};

template <>
struct Describe<DeploymentHealthSummary> {
  using T = DeploymentHealthSummary;
  static constexpr std::string_view name = "DeploymentHealthSummary";
  static constexpr auto members = std::tuple{
      required("status", &T::status),
      required("admin_socket_ready", &T::admin_socket_ready),
      required("launcher_ready_file_present", &T::launcher_ready_file_present),
      required("system_ready_file_present", &T::system_ready_file_present),
      required("system_server_responsive", &T::system_server_responsive),
      defaulted("system_server_error", &T::system_server_error, omit_when_absent),
      defaulted("docker_reachable", &T::docker_reachable, omit_when_absent),
      defaulted("docker_error", &T::docker_error, omit_when_absent)};
};

template <>
struct Describe<AccountSummary> {
  using T = AccountSummary;
  static constexpr std::string_view name = "AccountSummary";
  static constexpr auto members = std::tuple{required("id", &T::id), required("name", &T::name),
                                             required("account_type", &T::account_type),
                                             optional("owner_package", &T::owner_package)};
  // An account's name and type never show in messages.
  static constexpr std::array text_form_redacted = {std::string_view("name"), std::string_view("account_type")};
};

}  // namespace korvo::protocol

// The types whose readers and writers records_status.cpp compiles.
#define KORVO_PROTOCOL_STATUS_TYPES(X)                        \
  X(korvo::protocol::DaemonStatusSummary)                     \
  X(korvo::protocol::DeploymentReadinessCheck)                \
  X(std::optional<korvo::protocol::DeploymentReadinessCheck>) \
  X(korvo::protocol::DeploymentReadinessProbe)                \
  X(korvo::protocol::DeploymentHealthSummary)                 \
  X(korvo::protocol::AccountSummary)                          \
  X(std::vector<korvo::protocol::AccountSummary>)
KORVO_PROTOCOL_STATUS_TYPES(KORVO_JSON_EXTERN_TYPE)
