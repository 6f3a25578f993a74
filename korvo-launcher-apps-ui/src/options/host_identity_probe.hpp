#pragma once

// The identity of the machine the launcher runs on: the Android product properties that a
// property program prints, else the board model the firmware's devicetree names. It starts child
// processes and waits for them, so it runs on worker threads only.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/protocol/identity.hpp"

namespace korvo::launcher {

// One run of a property program that has not answered by then is killed and counts as no
// answer, so a program that hangs holds a page publication up by this much per key, not for good.
inline constexpr std::chrono::milliseconds property_query_time_limit{1000};

// Where the probe looks: the host's own places unless a test gives others.
struct HostIdentitySources {
  std::string devicetree_model = "/sys/firmware/devicetree/base/model";
  // Tried in order; a name without "/" is looked up on the environment's search path.
  std::vector<std::string> property_programs = {"getprop", "/usr/bin/getprop", "/system/bin/getprop"};
  // The programs' whole environment; none: the launcher's own.
  std::optional<std::vector<std::string>> environment;
};

// The host's identity: the six product fields when a model property is found, else only the
// board model, else none.
std::optional<protocol::DeviceIdentityOverride> probe_host_device_identity(const HostIdentitySources& sources);

// The whole standard output of the first program that exits 0 with the key as its only
// argument (standard input empty, errors discarded), with invalid UTF-8 replaced; none when no
// program does.
std::optional<std::string> query_android_property(std::string_view key, const HostIdentitySources& sources);

// A probed value fit for the identity: trimmed of white space, then of NULs, at both ends; none
// when empty or a placeholder ("generic", "unknown", "generic device", in any ASCII case).
std::optional<std::string> clean_identity_value(std::optional<std::string> value);

}  // namespace korvo::launcher
