// The permissions and graphics sheets' handlers. A permission click acts on the row the user
// sees: the row is taken from the model shown, by its number, and names its app and permission
// itself; a row of another app than the one selected sends nothing.
#include <algorithm>

#include "app_settings_page.hpp"
#include "ui_callbacks.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;

bool is_selected_app(const LauncherAppState& state, const QString& package) {
  const std::optional<std::string> selected = state.selected_app.read();
  return selected && *selected == package.toStdString();
}

void set_permission(const SharedState& state, const WeakWindow& weak, int index, p::PermissionState permission_state) {
  LauncherWindow* root = weak.upgrade();
  if (!root) return;
  const auto& rows = root->permission_rows_model().rows();
  const auto row = std::ranges::find(rows, index, &PermissionRow::index);
  if (row == rows.end() || !is_selected_app(*state, row->package_name)) return;
  spawn_set_permission_worker(state, row->package_name.toStdString(), row->permission_name.toStdString(),
                              permission_state, weak);
}

void set_app_op(const SharedState& state, const WeakWindow& weak, int position, p::AppOpMode mode) {
  LauncherWindow* root = weak.upgrade();
  if (!root) return;
  const auto& rows = root->special_permission_rows_model().rows();
  if (position < 0 || std::size_t(position) >= rows.size()) return;
  const SpecialPermissionRow& row = rows[std::size_t(position)];
  if (!is_selected_app(*state, row.package_name)) return;
  spawn_set_app_op_worker(state, row.package_name.toStdString(), row.op_name.toStdString(), mode, weak);
}

}  // namespace

void ui_cb_set_permission_a(const SharedState& state, const WeakWindow& weak, int index) {
  set_permission(state, weak, index, p::PermissionState::Denied);
}

void ui_cb_set_permission_b(const SharedState& state, const WeakWindow& weak, int index) {
  set_permission(state, weak, index, p::PermissionState::Granted);
}

void ui_cb_set_permission_c(const SharedState& state, const WeakWindow& weak, int index) {
  set_permission(state, weak, index, p::PermissionState::Undecided);
}

void ui_cb_set_app_op_a(const SharedState& state, const WeakWindow& weak, int position) {
  set_app_op(state, weak, position, p::AppOpMode::Ask);
}

void ui_cb_set_app_op_b(const SharedState& state, const WeakWindow& weak, int position) {
  set_app_op(state, weak, position, p::AppOpMode::Deny);
}

void ui_cb_set_app_op_c(const SharedState& state, const WeakWindow& weak, int position) {
  set_app_op(state, weak, position, p::AppOpMode::Allow);
}

void ui_cb_app_settings_filter(const SharedState& state, const WeakWindow& weak, const QString& filter) {
  state->permission_filter.set(filter.toStdString());
  publish_app_settings_page(state, weak);
}

// A choice that names nothing the sheet offers sends nothing: it must not clear the app's own
// value either.
void ui_cb_set_graphics_backend(const SharedState& state, const WeakWindow& weak, const QString& package,
                                const QString& choice) {
  if (auto backend = graphics_backend_choice(choice.toStdString()))
    spawn_set_graphics_backend_worker(state, package.toStdString(), *backend, weak);
}

void ui_cb_set_render_resolution(const SharedState& state, const WeakWindow& weak, const QString& package,
                                 const QString& choice) {
  if (auto resolution = render_resolution_choice(choice.toStdString()))
    spawn_set_render_resolution_worker(state, package.toStdString(), *resolution, weak);
}

void ui_cb_set_abi_preference(const SharedState& state, const WeakWindow& weak, const QString& package,
                              const QString& choice) {
  if (auto preference = abi_preference_choice(choice.toStdString()))
    spawn_set_abi_preference_worker(state, package.toStdString(), *preference, weak);
}

}  // namespace korvo::launcher
