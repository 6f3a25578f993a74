#pragma once

// The per-app settings page's daemon side: the page built from the state and posted to the root
// window, the two graphics loaders and the six workers that load the page and carry out each
// change. One package's changes (permissions, app ops, graphics backend, render resolution and
// ABI) run in click order, each with its reload, so quick clicks never reach the daemon out of
// order; the graphics reloads keep only the answer asked last. A failed load or change is also
// said in the error dialog.

#include <functional>
#include <optional>
#include <string>

#include "app_settings.hpp"
#include "app_state.hpp"
#include "launcher_window.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

// The page as the state holds it, each field copied under its own lock.
AppSettingsPublication app_settings_snapshot(const LauncherAppState& state);
// Posts the snapshot to the root window.
void publish_app_settings_page(const SharedState& state, const WeakWindow& weak);

// GetGraphicsPolicySettings and GetAppGraphicsBackend into the state, unless a reload asked later
// has landed; a failure is the status, and its text is returned.
std::optional<std::string> load_graphics_policy_settings(LauncherAppState& state);
std::optional<std::string> load_app_graphics_backend(LauncherAppState& state, const std::string& package);

// Worker threads. The loader ends with the page; the changes with the page and the grid.
void worker_load_app_settings(const SharedState& state, const std::string& package, const WeakWindow& weak);
void worker_set_permission(const SharedState& state, const std::string& package, const std::string& permission_name,
                           protocol::PermissionState permission_state, const WeakWindow& weak);
void worker_set_app_op(const SharedState& state, const std::string& package, const std::string& op_name,
                       protocol::AppOpMode mode, const WeakWindow& weak);
void worker_set_abi_preference(const SharedState& state, const std::string& package,
                               protocol::AbiPreference preference, const WeakWindow& weak);
void worker_set_graphics_backend(const SharedState& state, const std::string& package,
                                 protocol::GraphicsBackend backend, const WeakWindow& weak);
void worker_set_render_resolution(const SharedState& state, const std::string& package,
                                  std::optional<protocol::RenderResolutionPolicy> policy, const WeakWindow& weak);

// Runs the change after the package's earlier ones, on a worker that drains the package's queue.
void run_package_change_in_order(const SharedState& state, const std::string& package, std::function<void()> change);

void spawn_load_app_settings_worker(const SharedState& state, std::string package, const WeakWindow& weak);
// The loads of an app's options view, whichever way it opens: the settings page, the device
// identity settings and the controls sheet's page.
void load_app_options(const SharedState& state, const WeakWindow& weak, std::string package);
// Queued behind the package's earlier changes.
void spawn_set_permission_worker(const SharedState& state, std::string package, std::string permission_name,
                                 protocol::PermissionState permission_state, const WeakWindow& weak);
void spawn_set_app_op_worker(const SharedState& state, std::string package, std::string op_name,
                             protocol::AppOpMode mode, const WeakWindow& weak);
void spawn_set_abi_preference_worker(const SharedState& state, std::string package, protocol::AbiPreference preference,
                                     const WeakWindow& weak);
void spawn_set_graphics_backend_worker(const SharedState& state, std::string package,
                                       protocol::GraphicsBackend backend, const WeakWindow& weak);
void spawn_set_render_resolution_worker(const SharedState& state, std::string package, RenderResolutionChoice choice,
                                        const WeakWindow& weak);

}  // namespace korvo::launcher
