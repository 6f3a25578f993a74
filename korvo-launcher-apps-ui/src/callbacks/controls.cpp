// The controls sheet's handlers: they read their arguments on the UI thread and start the sheet's
// workers; an argument that does not read is said on the status line and in the error dialog, and
// sends nothing.
#include "controls_page.hpp"
#include "korvo/protocol/input_profile.hpp"
#include "ui_callbacks.hpp"
#include "workers.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;
namespace e = controls_edit;

std::string text(const QString& value) { return value.toStdString(); }

void start_edit(const SharedState& state, const WeakWindow& weak, const QString& package, ControlsEdit edit) {
  spawn_controls_edit_worker(state, text(package), std::move(edit), weak);
}

void refuse(const WeakWindow& weak, std::string_view heading, const std::string& why) {
  post_failure(weak, heading, why);
  launcher_post_text_to_ui(weak, why);
}

template <class Body>
void start(Body body) {
  require_worker(start_worker(std::move(body)));
}

}  // namespace

void ui_cb_controls_edit_a(const SharedState& state, const WeakWindow& weak, const QString& package,
                           const QString& name) {
  start_edit(state, weak, package, e::RenameProfile{text(name)});
}

void ui_cb_controls_edit_b(const SharedState& state, const WeakWindow& weak, const QString& package,
                           const QString& binding_id) {
  start_edit(state, weak, package, e::RemoveBinding{text(binding_id)});
}

void ui_cb_controls_edit_c(const SharedState& state, const WeakWindow& weak, const QString& package,
                           const QString& controller_json) {
  auto selector = p::read_json_document<p::ControllerSelector>(text(controller_json));
  if (!selector) return refuse(weak, controls_failure::edit, "Invalid controller assignment: " + selector.error().text());
  start_edit(state, weak, package, e::CycleControllerPlayer{std::move(*selector)});
}

void ui_cb_controls_edit_d(const SharedState& state, const WeakWindow& weak, const QString& package,
                           const QString& binding_id) {
  start_edit(state, weak, package, e::CycleBindingActivator{text(binding_id)});
}

void ui_cb_controls_edit_e(const SharedState& state, const WeakWindow& weak, const QString& package,
                           const QString& action_set_id) {
  start_edit(state, weak, package, e::SetActiveActionSet{text(action_set_id)});
}

void ui_cb_controls_edit_f(const SharedState& state, const WeakWindow& weak, const QString& package) {
  start_edit(state, weak, package, e::CycleActiveActionSet{});
}

void ui_cb_controls_edit_g(const SharedState& state, const WeakWindow& weak, const QString& package) {
  start_edit(state, weak, package, e::CycleGamepadVisibility{});
}

void ui_cb_controls_edit_h(const SharedState& state, const WeakWindow& weak, const QString& package) {
  start_edit(state, weak, package, e::CycleTouchController{});
}

void ui_cb_assign_input_profile(const SharedState& state, const WeakWindow& weak, const QString& package,
                                const QString& profile_id) {
  auto id = p::Uuid::parse(text(profile_id));
  if (!id) return refuse(weak, controls_failure::assign, "Invalid profile id: " + id.error().text());
  spawn_assign_input_profile_worker(state, text(package), *id, weak);
}

void ui_cb_clear_app_input_profile(const SharedState& state, const WeakWindow& weak, const QString& package) {
  start([state, weak, package = text(package)] { worker_clear_app_input_profile(state, package, weak); });
}

void ui_cb_create_profile_from_template(const SharedState& state, const WeakWindow& weak, const QString& package,
                                        const QString& template_id) {
  auto chosen = parse_controls_template(text(template_id));
  if (!chosen) return refuse(weak, controls_failure::create, chosen.error());
  start([state, weak, package = text(package), chosen = *chosen] {
    worker_create_profile_from_template(state, package, chosen, weak);
  });
}

void ui_cb_import_input_profile(const SharedState& state, const WeakWindow& weak, const QString& package,
                                const QString& json) {
  // Sent as read: the daemon judges an imported profile.
  auto profile = p::input_profile_from_json_slice(text(json));
  if (!profile) return refuse(weak, controls_failure::import, "Invalid profile JSON: " + profile.error().text());
  start([state, weak, package = text(package), profile = std::move(*profile)]() mutable {
    worker_import_input_profile(state, package, std::move(profile), weak);
  });
}

void ui_cb_open_controls_editor(const SharedState& state, const WeakWindow& weak, const QString& package) {
  start([state, weak, package = text(package)] { worker_open_controls_editor(state, package, weak); });
}

void ui_cb_copy_profile_json(const SharedState& state, const WeakWindow& weak) {
  LauncherWindow* root = weak.upgrade();
  if (!root) return;
  start([state, weak, json = text(root->controls_profile_json())] { worker_copy_profile_json(state, json, weak); });
}

}  // namespace korvo::launcher
