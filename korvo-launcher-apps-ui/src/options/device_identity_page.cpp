#include "device_identity_page.hpp"

#include <utility>

#include "admin_client.hpp"
#include "host_identity_probe.hpp"
#include "workers.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;
namespace res = p::response;

QString qt_text(const std::optional<std::string>& text) {
  return text ? QString::fromStdString(*text) : QString();
}

}  // namespace

DeviceIdentitySelection current_device_identity_selection(const LauncherAppState& state,
                                                          const std::optional<std::string>& package) {
  return device_identity_selection(state.device_identity.read(), package);
}

DeviceIdentityPageModel device_identity_page_model(const p::LauncherDeviceIdentitySettings& settings,
                                                   const std::optional<std::string>& selected_app,
                                                   bool host_identity_available) {
  const DeviceIdentityView global = device_identity_view(settings, std::nullopt);
  const DeviceIdentityView app = device_identity_view(settings, selected_app);
  return {.global_selected_id = QString::fromStdString(global.selected_id),
          .app_selected_id = QString::fromStdString(app.selected_id),
          .global_manufacturer = qt_text(global.fields.manufacturer),
          .global_brand = qt_text(global.fields.brand),
          .global_model = qt_text(global.fields.model),
          .global_device = qt_text(global.fields.device),
          .app_manufacturer = qt_text(app.fields.manufacturer),
          .app_brand = qt_text(app.fields.brand),
          .app_model = qt_text(app.fields.model),
          .app_device = qt_text(app.fields.device),
          .host_identity_available = host_identity_available,
          .global_append_suffix = global.append_korvo_suffix,
          .app_append_suffix = app.append_korvo_suffix};
}

void publish_device_identity_page(const SharedState& state, const WeakWindow& weak) {
  const p::LauncherDeviceIdentitySettings settings = state->device_identity.read();
  const std::optional<std::string> selected_app = state->selected_app.read();
  // Not kept: the host's answer may change between two publications.
  const bool host_identity_available = probe_host_device_identity(state->host_identity).has_value();
  post_device_identity(weak, device_identity_page_model(settings, selected_app, host_identity_available));
}

void worker_load_device_identity(const SharedState& state, const WeakWindow& weak) {
  auto settings = request_admin_answer<res::DeviceIdentitySettings>(
      state->admin_socket_path, p::request::GetDeviceIdentitySettings{}, "Load device identity failed: ",
      "Unexpected identity response: ");
  if (settings) state->device_identity.set(std::move(settings->value));
  else launcher_set_status_message(*state, settings.error());
  publish_device_identity_page(state, weak);
  if (!settings) post_failure(weak, "Couldn't load the device identity", settings.error());
}

void worker_set_device_identity(const SharedState& state, DeviceIdentityRequest request, const WeakWindow& weak) {
  auto settings = request_admin_answer<res::DeviceIdentitySettings>(
      state->admin_socket_path, device_identity_request_payload(std::move(request)), "Set device identity failed: ",
      "Unexpected identity response: ");
  if (settings) {
    // The page is rebuilt from the reply itself, not from another load.
    state->device_identity.set(std::move(settings->value));
    launcher_set_status_message(*state, "Device identity updated");
  } else {
    launcher_set_status_message(*state, settings.error());
  }
  publish_device_identity_page(state, weak);
  if (!settings) post_failure(weak, device_identity_save_failed, settings.error());
}

void spawn_load_device_identity_worker(const SharedState& state, const WeakWindow& weak) {
  require_worker(start_worker([state, weak] { worker_load_device_identity(state, weak); }));
}

void spawn_set_device_identity_worker(const SharedState& state, DeviceIdentityRequest request, const WeakWindow& weak) {
  require_worker(start_worker(
      [state, request = std::move(request), weak]() mutable { worker_set_device_identity(state, std::move(request), weak); }));
}

void toggle_identity_page(const SharedState& state, const WeakWindow& weak) {
  bool open = false;
  if (!state->identity_page_open.with([&](bool& flag) { open = flag = !flag; })) return;
  // Posted before the load starts, so the page is shown before its values arrive.
  post_identity_open(weak, open);
  if (open) spawn_load_device_identity_worker(state, weak);
}

}  // namespace korvo::launcher
