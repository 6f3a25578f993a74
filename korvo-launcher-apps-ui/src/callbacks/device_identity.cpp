// The device identity pages' handlers. Each reads the stored choice of its scope, then either
// hands one change to a set worker or, when a choice sends nothing, marks "custom" on its page;
// the pages change only when the daemon's reply is published.
#include "device_identity_page.hpp"
#include "korvo/protocol/identity_values.hpp"
#include "ui_callbacks.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;

using Scope = std::optional<std::string>;

IdentityScope page_of(const Scope& package) { return package ? IdentityScope::app : IdentityScope::global; }

void choose_profile(const SharedState& state, const WeakWindow& weak, Scope package, const QString& profile_id) {
  auto choice = prepare_device_identity_request(state->device_identity.read(), package, profile_id.toStdString());
  if (!choice) return post_identity_custom(weak, page_of(package));
  spawn_set_device_identity_worker(
      state, {std::move(package), std::move(choice->profile), choice->append_korvo_suffix}, weak);
}

// The stored profile again, also none (for an app: a clear of its own profile), with the new flag.
void set_suffix(const SharedState& state, const WeakWindow& weak, Scope package, bool append) {
  DeviceIdentitySelection selection = current_device_identity_selection(*state, package);
  spawn_set_device_identity_worker(state, {std::move(package), std::move(selection.profile), append}, weak);
}

// The texts go as typed; only an identity of blanks alone is refused.
void apply_custom(const SharedState& state, const WeakWindow& weak, Scope package, const QString& model,
                  const QString& manufacturer, const QString& brand, const QString& device) {
  p::DeviceIdentityOverride fields = custom_identity_from_form(model.toStdString(), manufacturer.toStdString(),
                                                               brand.toStdString(), device.toStdString());
  if (p::identity_override_is_empty(fields)) {
    constexpr std::string_view refused = "Custom profile needs at least one field";
    launcher_set_status_message(*state, std::string(refused));
    return post_failure(weak, device_identity_save_failed, refused);
  }
  const bool append = current_device_identity_selection(*state, package).append_korvo_suffix;
  spawn_set_device_identity_worker(state, {std::move(package), p::device_identity::Custom{{std::move(fields)}}, append},
                                   weak);
}

}  // namespace

void ui_cb_open_device_identity(const SharedState& state, const WeakWindow& weak) { toggle_identity_page(state, weak); }

void ui_cb_set_global_device_identity(const SharedState& state, const WeakWindow& weak, const QString& profile_id) {
  choose_profile(state, weak, std::nullopt, profile_id);
}

void ui_cb_device_identity_field_b(const SharedState& state, const WeakWindow& weak, bool append) {
  set_suffix(state, weak, std::nullopt, append);
}

void ui_cb_apply_global_custom_identity(const SharedState& state, const WeakWindow& weak, const QString& model,
                                        const QString& manufacturer, const QString& brand, const QString& device) {
  apply_custom(state, weak, std::nullopt, model, manufacturer, brand, device);
}

void ui_cb_set_app_device_identity(const SharedState& state, const WeakWindow& weak, const QString& package,
                                   const QString& profile_id) {
  choose_profile(state, weak, package.toStdString(), profile_id);
}

void ui_cb_device_identity_field_a(const SharedState& state, const WeakWindow& weak, const QString& package,
                                   bool append) {
  set_suffix(state, weak, package.toStdString(), append);
}

void ui_cb_apply_app_custom_identity(const SharedState& state, const WeakWindow& weak, const QString& package,
                                     const QString& model, const QString& manufacturer, const QString& brand,
                                     const QString& device) {
  apply_custom(state, weak, package.toStdString(), model, manufacturer, brand, device);
}

}  // namespace korvo::launcher
