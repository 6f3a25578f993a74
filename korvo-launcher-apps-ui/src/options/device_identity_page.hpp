#pragma once

// The device identity pages' daemon side: the page model built from the stored settings and the
// host's probe and posted to the root window, the load and set workers, and the global page's
// toggle. Every change is sent by the set worker and the pages are rebuilt from the daemon's
// reply; the settings are loaded only when the global page opens.

#include <optional>
#include <string>
#include <string_view>

#include "app_state.hpp"
#include "device_identity.hpp"
#include "launcher_window.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

// The stored choice of one scope (empty settings when their lock is poisoned).
DeviceIdentitySelection current_device_identity_selection(const LauncherAppState& state,
                                                          const std::optional<std::string>& package);

// Both pages from the settings, for the app whose options are open (none: the global values).
DeviceIdentityPageModel device_identity_page_model(const protocol::LauncherDeviceIdentitySettings& settings,
                                                   const std::optional<std::string>& selected_app,
                                                   bool host_identity_available);
// Builds the model, probing the host on the calling thread, and posts it. Worker threads only.
void publish_device_identity_page(const SharedState& state, const WeakWindow& weak);

// The heading of a change the daemon or the form refused.
inline constexpr std::string_view device_identity_save_failed = "Couldn't save the device identity";

// Worker threads; each ends with the page published, whatever the daemon answered.
void worker_load_device_identity(const SharedState& state, const WeakWindow& weak);
void worker_set_device_identity(const SharedState& state, DeviceIdentityRequest request, const WeakWindow& weak);

void spawn_load_device_identity_worker(const SharedState& state, const WeakWindow& weak);
void spawn_set_device_identity_worker(const SharedState& state, DeviceIdentityRequest request, const WeakWindow& weak);

// Shows or hides the global page; opening it loads the settings. A poisoned flag does nothing.
void toggle_identity_page(const SharedState& state, const WeakWindow& weak);

}  // namespace korvo::launcher
