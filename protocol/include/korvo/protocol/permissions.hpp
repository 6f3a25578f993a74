/*
 * Holds three flat records: the state of one permission, the mode of one app operation, and one
 * request that still waits for an answer. Each has a Describe specialisation that gives its
 * members their JSON keys, and the type list at the end leaves the JSON code to one source file.
 * Package, permission and operation names are free text, so the types do not check them against a
 * known set.
 */
#pragma once

// What the apps of the runtime may do (permissions, app operations) and what they wait for.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/json.hpp"

namespace korvo::protocol {

struct PermissionRecord {
  std::string package_name;
  std::string permission_name;
  // Undecided is a state of its own, so a record that was never filled in does not read as an
  // answer.
  PermissionState state = PermissionState::Undecided;
  friend bool operator==(const PermissionRecord&, const PermissionRecord&) = default;
};

struct AppOpRecord {
  std::string package_name;
  std::string op_name;
  AppOpMode mode = AppOpMode::Allow;
  friend bool operator==(const AppOpRecord&, const AppOpRecord&) = default;
};

// `kind` is a plain member here, not the tag of a kind-tagged enum.
struct PendingPermissionEntry {
  // The handle a client sends back in ResolvePendingPermission to answer this entry.
  std::uint64_t pending_request_id = 0;
  PendingPermissionKind kind = PendingPermissionKind::Permission;
  std::string package_name;
  std::string detail;
  // Absent when the entry is not tied to a display session, so test it before matching entries to
  // one.
  std::optional<std::string> display_session_id;
  friend bool operator==(const PendingPermissionEntry&, const PendingPermissionEntry&) = default;
};

template <>
struct Describe<PermissionRecord> {
  using T = PermissionRecord;
  static constexpr std::string_view name = "PermissionRecord";
  static constexpr auto members = std::tuple{required("package_name", &T::package_name),
                                             required("permission_name", &T::permission_name),
                                             required("state", &T::state)};
};

template <>
struct Describe<AppOpRecord> {
  using T = AppOpRecord;
  static constexpr std::string_view name = "AppOpRecord";
  static constexpr auto members = std::tuple{required("package_name", &T::package_name),
                                             required("op_name", &T::op_name), required("mode", &T::mode)};
};

template <>
struct Describe<PendingPermissionEntry> {
  using T = PendingPermissionEntry;
  static constexpr std::string_view name = "PendingPermissionEntry";
  static constexpr auto members =
      std::tuple{required("pending_request_id", &T::pending_request_id), required("kind", &T::kind),
                 required("package_name", &T::package_name), required("detail", &T::detail),
                 optional("display_session_id", &T::display_session_id)};
};

}  // namespace korvo::protocol

// The types whose readers and writers records_permissions.cpp compiles.
#define KORVO_PROTOCOL_PERMISSIONS_TYPES(X) \
  X(korvo::protocol::PermissionRecord)                    \
  X(std::vector<korvo::protocol::PermissionRecord>)       \
  X(korvo::protocol::AppOpRecord)                         \
  X(std::vector<korvo::protocol::AppOpRecord>)            \
  X(korvo::protocol::PendingPermissionEntry)              \
  X(std::vector<korvo::protocol::PendingPermissionEntry>)
// Keep this below the specialisations, which must be declared before anything uses them.
KORVO_PROTOCOL_PERMISSIONS_TYPES(KORVO_JSON_EXTERN_TYPE)
