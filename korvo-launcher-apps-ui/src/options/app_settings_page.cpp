#include "app_settings_page.hpp"

#include <array>
#include <exception>
#include <utility>
#include <vector>

#include "admin_client.hpp"
#include "app_workers.hpp"
#include "controls_page.hpp"
#include "device_identity_page.hpp"
#include "korvo/protocol/enum_names.hpp"
#include "korvo/support/utf8.hpp"
#include "workers.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;
namespace req = p::request;
namespace res = p::response;

QString qt_text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Any reply counts as done: the daemon acknowledges a change in more than one way.
std::optional<std::string> change_failure(const LauncherAppState& state, p::AdminRequestPayload request) {
  auto reply = admin_round_trip(state.admin_socket_path, std::move(request));
  if (reply) return std::nullopt;
  return "Error: " + reply.error().text;
}

// The wire name as text, made once per value: a long list shares it.
template <class Enum, std::size_t count>
const QString& enum_text(Enum value) {
  static const std::array<QString, count> texts = [] {
    std::array<QString, count> made;
    for (std::size_t i = 0; i < count; ++i) made[i] = qt_text(p::enum_wire_name(static_cast<Enum>(i)));
    return made;
  }();
  return texts.at(static_cast<std::size_t>(value));
}

void publish_page_and_grid(const SharedState& state, const WeakWindow& weak) {
  publish_app_settings_page(state, weak);
  publish_app_grid(state, weak);
}

}  // namespace

AppSettingsPublication app_settings_snapshot(const LauncherAppState& state) {
  const std::vector<p::PermissionRecord> permissions = state.app_permissions.read();
  const std::vector<p::AppOpRecord> ops = state.app_ops.read();
  const std::string filter = unicode_lower(state.permission_filter.read());
  const std::vector<p::AppSummary> installed = state.installed_apps.read();
  const std::optional<std::string> selected = state.selected_app.read();

  AppSettingsPublication page;
  page.permission_rows.reserve(permissions.size());
  // One list holds one app's records: their package text is made once and shared.
  const std::string* last_package = nullptr;
  QString package;
  for (std::size_t position : permission_list_order(permissions)) {
    const p::PermissionRecord& record = permissions[position];
    const std::string_view name = permission_display_name(record.permission_name);
    if (!filter.empty() && unicode_lower(name).find(filter) == std::string::npos) continue;
    if (!last_package || *last_package != record.package_name) package = qt_text(record.package_name);
    last_package = &record.package_name;
    page.permission_rows.push_back({.name = qt_text(name),
                                    .state = enum_text<p::PermissionState, 3>(record.state),
                                    .index = int(position),
                                    .package_name = package,
                                    .permission_name = qt_text(record.permission_name)});
  }
  page.special_permission_rows.reserve(ops.size());
  for (const p::AppOpRecord& op : ops) {
    page.special_permission_rows.push_back({.mode = enum_text<p::AppOpMode, 3>(op.mode),
                                            .label = qt_text(permission_label(op.op_name)),
                                            .package_name = qt_text(op.package_name),
                                            .op_name = qt_text(op.op_name)});
  }
  page.graphics_backend = qt_text(graphics_backend_text(state.app_graphics_backend.read()));
  const RenderResolutionTexts resolution = render_resolution_texts(state.graphics_policy.read(), selected);
  page.render_resolution = qt_text(resolution.app);
  page.global_render_resolution = qt_text(resolution.global);
  AppAbiInfo abi = app_abi_info(installed, selected);
  page.abi_preference = qt_text(abi.abi_preference);
  page.selected_native_abi = qt_text(abi.selected_native_abi);
  page.native_code_mode = qt_text(abi.native_code_mode);
  page.abi_setting_available = abi.abi_setting_available;
  page.force_x86_64_available = abi.force_x86_64_available;
  page.force_arm64_v8a_available = abi.force_arm64_v8a_available;
  return page;
}

void publish_app_settings_page(const SharedState& state, const WeakWindow& weak) {
  post_app_settings(weak, app_settings_snapshot(*state));
}

std::optional<std::string> load_graphics_policy_settings(LauncherAppState& state) {
  // A reload asked earlier than one that has landed is dropped: it holds an older policy.
  const std::uint64_t ticket = state.graphics_policy_order.ask();
  auto policy = request_admin_answer<res::GraphicsPolicySettings>(state.admin_socket_path, req::GetGraphicsPolicySettings{},
                                                                  "Load graphics policy failed: ",
                                                                  "Unexpected graphics policy response: ");
  if (!policy) {
    launcher_set_status_message(state, policy.error());
    return std::move(policy.error());
  }
  state.graphics_policy_order.land(ticket, [&] { state.graphics_policy.set(std::move(policy->value)); });
  return std::nullopt;
}

std::optional<std::string> load_app_graphics_backend(LauncherAppState& state, const std::string& package) {
  const std::uint64_t ticket = state.graphics_backend_order.ask();
  auto backend = request_admin_answer<res::AppGraphicsBackend>(state.admin_socket_path,
                                                               req::GetAppGraphicsBackend{package},
                                                               "Load graphics backend failed: ",
                                                               "Unexpected graphics backend response: ");
  if (!backend) {
    launcher_set_status_message(state, backend.error());
    return std::move(backend.error());
  }
  state.graphics_backend_order.land(ticket, [&] { state.app_graphics_backend.set(backend->value); });
  return std::nullopt;
}

void worker_load_app_settings(const SharedState& state, const std::string& package, const WeakWindow& weak) {
  // Each step that fails says so; a later failure's text replaces an earlier one.
  std::optional<std::string> failure;
  auto permissions = request_admin_answer<res::Permissions>(state->admin_socket_path, req::GetPermissions{package},
                                                            "Load permissions failed: ",
                                                            "Unexpected permissions response: ");
  if (permissions) state->app_permissions.set(std::move(permissions->value));
  else launcher_set_status_message(*state, *(failure = std::move(permissions.error())));
  auto ops = request_admin_answer<res::AppOps>(state->admin_socket_path, req::GetAppOps{package},
                                               "Load app ops failed: ", "Unexpected app ops response: ");
  if (ops) state->app_ops.set(ensure_clipboard_permission_row(package, std::move(ops->value)));
  else launcher_set_status_message(*state, *(failure = std::move(ops.error())));
  if (auto failed = load_app_graphics_backend(*state, package)) failure = std::move(failed);
  if (auto failed = load_graphics_policy_settings(*state)) failure = std::move(failed);
  publish_app_settings_page(state, weak);
  if (failure) post_failure(weak, "Couldn't load the app's settings", *failure);
}

void worker_set_permission(const SharedState& state, const std::string& package, const std::string& permission_name,
                           p::PermissionState permission_state, const WeakWindow& weak) {
  auto failed = change_failure(*state, req::SetPermission{package, permission_name, permission_state});
  launcher_set_status_message(*state, failed.value_or("Updated permission " + permission_name));
  // Also after a failure, so the page shows what the daemon holds.
  auto reply = admin_round_trip(state->admin_socket_path, req::GetPermissions{package});
  if (auto* permissions = reply ? reply->get_if<res::Permissions>() : nullptr)
    state->app_permissions.set(std::move(permissions->value));
  publish_page_and_grid(state, weak);
  if (failed) post_failure(weak, "Couldn't change the permission", *failed);
}

void worker_set_app_op(const SharedState& state, const std::string& package, const std::string& op_name,
                       p::AppOpMode mode, const WeakWindow& weak) {
  auto failed = change_failure(*state, req::SetAppOp{package, op_name, mode});
  launcher_set_status_message(*state, failed.value_or("Updated app op " + op_name));
  auto reply = admin_round_trip(state->admin_socket_path, req::GetAppOps{package});
  if (auto* ops = reply ? reply->get_if<res::AppOps>() : nullptr)
    state->app_ops.set(ensure_clipboard_permission_row(package, std::move(ops->value)));
  publish_page_and_grid(state, weak);
  if (failed) post_failure(weak, "Couldn't change the permission", *failed);
}

void worker_set_abi_preference(const SharedState& state, const std::string& package, p::AbiPreference preference,
                               const WeakWindow& weak) {
  auto failed = preference == p::AbiPreference::Auto
                    ? change_failure(*state, req::ClearAppAbiPreference{package})
                    : change_failure(*state, req::SetAppAbiPreference{package, preference});
  launcher_set_status_message(
      *state, failed.value_or("ABI preference set to " + std::string(p::enum_wire_name(preference))));
  if (!failed) {
    // The app's summary carries its ABI values.
    const std::uint64_t ticket = state->app_lists_order.ask();
    if (auto lists = fetch_app_lists(state->admin_socket_path); !lists) {
      failed = "Refresh after ABI change failed: " + lists.error().text;
      launcher_set_status_message(*state, *failed);
    } else {
      state->app_lists_order.land(ticket, [&] {
        state->installed_apps.set(std::move(lists->installed_apps));
        state->installed_apps_reply.set(std::move(lists->installed_reply));
        state->running_apps.set(std::move(lists->running_apps));
      });
    }
  }
  publish_page_and_grid(state, weak);
  if (failed) post_failure(weak, "Couldn't change the ABI preference", *failed);
}

void worker_set_graphics_backend(const SharedState& state, const std::string& package, p::GraphicsBackend backend,
                                 const WeakWindow& weak) {
  auto failed = backend == p::GraphicsBackend::Auto ? change_failure(*state, req::ClearAppGraphicsBackend{package})
                                                    : change_failure(*state, req::SetAppGraphicsBackend{package, backend});
  launcher_set_status_message(*state,
                              failed.value_or("Graphics backend set to " + std::string(p::enum_wire_name(backend))));
  if (auto reload = load_app_graphics_backend(*state, package)) failed = std::move(reload);
  publish_page_and_grid(state, weak);
  if (failed) post_failure(weak, "Couldn't change the renderer", *failed);
}

void worker_set_render_resolution(const SharedState& state, const std::string& package,
                                  std::optional<p::RenderResolutionPolicy> policy, const WeakWindow& weak) {
  auto failed = policy ? change_failure(*state, req::SetAppRenderResolution{package, *policy})
                       : change_failure(*state, req::ClearAppRenderResolution{package});
  launcher_set_status_message(*state, failed.value_or("Render resolution updated; restart the app to apply"));
  // The app's own resolution lives in the policy settings.
  if (auto reload = load_graphics_policy_settings(*state)) failed = std::move(reload);
  publish_page_and_grid(state, weak);
  if (failed) post_failure(weak, "Couldn't change the render resolution", *failed);
}

void run_package_change_in_order(const SharedState& state, const std::string& package, std::function<void()> change) {
  bool start = false;
  const bool queued = state->settings_changes.with([&](std::map<std::string, PackageChanges>& queues) {
    PackageChanges& changes = queues[package];
    changes.waiting.push_back(std::move(change));
    start = !std::exchange(changes.draining, true);
  });
  // A broken queue orders nothing, but the change is still made.
  if (!queued) return require_worker(start_worker(std::move(change)));
  if (!start) return;
  require_worker(start_worker([state, package] {
    // Should a change fail outright, the next click starts a new worker for what waits.
    struct Release {
      const SharedState& state;
      const std::string& package;
      ~Release() {
        if (std::uncaught_exceptions() == 0) return;
        state->settings_changes.with([&](std::map<std::string, PackageChanges>& queues) { queues[package].draining = false; });
      }
    } release{state, package};
    while (true) {
      std::function<void()> next;
      state->settings_changes.with([&](std::map<std::string, PackageChanges>& queues) {
        PackageChanges& changes = queues[package];
        if (changes.waiting.empty()) {
          queues.erase(package);
          return;
        }
        next = std::move(changes.waiting.front());
        changes.waiting.pop_front();
      });
      if (!next) return;
      next();
    }
  }));
}

// Every way into an app's options loads all that its sheets show. The controls sheet shown with
// another app's page would send that page's ids for this app; the identity sheet and its handlers
// work from the stored choice of this app, and a stale or never-loaded one would show another
// app's choice and turn a suffix switch into a clear of the app's own profile.
void load_app_options(const SharedState& state, const WeakWindow& weak, std::string package) {
  spawn_load_app_settings_worker(state, package, weak);
  spawn_load_device_identity_worker(state, weak);
  launcher_spawn_generation_worker(state, std::move(package), weak);
}

void spawn_load_app_settings_worker(const SharedState& state, std::string package, const WeakWindow& weak) {
  require_worker(start_worker([state, package = std::move(package), weak] { worker_load_app_settings(state, package, weak); }));
}

void spawn_set_permission_worker(const SharedState& state, std::string package, std::string permission_name,
                                 p::PermissionState permission_state, const WeakWindow& weak) {
  run_package_change_in_order(state, package, [state, package, permission_name = std::move(permission_name),
                                               permission_state, weak] {
    worker_set_permission(state, package, permission_name, permission_state, weak);
  });
}

void spawn_set_app_op_worker(const SharedState& state, std::string package, std::string op_name, p::AppOpMode mode,
                             const WeakWindow& weak) {
  run_package_change_in_order(state, package, [state, package, op_name = std::move(op_name), mode, weak] {
    worker_set_app_op(state, package, op_name, mode, weak);
  });
}

void spawn_set_abi_preference_worker(const SharedState& state, std::string package, p::AbiPreference preference,
                                     const WeakWindow& weak) {
  run_package_change_in_order(state, package, [state, package, preference, weak] {
    worker_set_abi_preference(state, package, preference, weak);
  });
}

void spawn_set_graphics_backend_worker(const SharedState& state, std::string package, p::GraphicsBackend backend,
                                       const WeakWindow& weak) {
  run_package_change_in_order(state, package, [state, package, backend, weak] {
    worker_set_graphics_backend(state, package, backend, weak);
  });
}

void spawn_set_render_resolution_worker(const SharedState& state, std::string package, RenderResolutionChoice choice,
                                        const WeakWindow& weak) {
  run_package_change_in_order(state, package, [state, package, choice, weak] {
    worker_set_render_resolution(state, package, choice.policy, weak);
  });
}

}  // namespace korvo::launcher
