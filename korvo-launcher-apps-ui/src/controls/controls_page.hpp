#pragma once

// The controls sheet's daemon side: loading the page under a request generation, assigning a
// profile, the edits (one at a time, under controls_edit_lock), import, templates, the app's own
// editor and the clipboard, each on a worker of its own. Results reach the root window only
// while they are still current: a page or a load failure for the newest load of the app whose
// settings were last requested, a status line for that app, a plain text always.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "admin_client.hpp"
#include "app_state.hpp"
#include "controls_edit.hpp"
#include "controls_model.hpp"
#include "launcher_window.hpp"
#include "records.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

// Takes the next request generation and starts a load of the package's page with it.
void launcher_spawn_generation_worker(const SharedState& state, std::string package, const WeakWindow& weak);
// Worker thread: the profiles, the assignments and the host gamepads, then the page or the
// first failure's text.
void load_input_profiles(const SharedState& state, const std::string& package, std::uint64_t generation,
                         const WeakWindow& weak);

// Worker thread: AssignInputProfile, then a reload, or the failure's text.
void assign_input_profile(const SharedState& state, const std::string& package, const protocol::Uuid& profile_id,
                          const WeakWindow& weak);
void spawn_assign_input_profile_worker(const SharedState& state, std::string package, protocol::Uuid profile_id,
                                       const WeakWindow& weak);

// Worker thread, holding controls_edit_lock throughout: the app's profile as the daemon holds
// it, the edit, the next revision, the check, the save, then a reload; or "Edit controls
// failed: …" and nothing saved.
void apply_controls_edit(const SharedState& state, const std::string& package, const ControlsEdit& edit,
                         const WeakWindow& weak);
void spawn_controls_edit_worker(const SharedState& state, std::string package, ControlsEdit edit,
                                const WeakWindow& weak);

// The profile an InputProfile answer carries; any other answer (one without a profile too) is
// "unexpected input-profile response: …".
std::expected<protocol::InputProfile, std::string> expect_input_profile_response(
    Result<protocol::AdminResponsePayload> reply);

// The other workers of the sheet; each ends in a reload or one status text.
void worker_create_profile_from_template(const SharedState& state, std::string package,
                                         protocol::InputProfileTemplate profile_template, const WeakWindow& weak);
void worker_import_input_profile(const SharedState& state, std::string package, protocol::InputProfile profile,
                                 const WeakWindow& weak);
void worker_open_controls_editor(const SharedState& state, std::string package, const WeakWindow& weak);
void worker_copy_profile_json(const SharedState& state, std::string json, const WeakWindow& weak);
void worker_clear_app_input_profile(const SharedState& state, std::string package, const WeakWindow& weak);

// The headings of the sheet's failures in the error dialog.
namespace controls_failure {
inline constexpr std::string_view assign = "Couldn't assign the controls profile";
inline constexpr std::string_view clear = "Couldn't clear the controls profile";
inline constexpr std::string_view edit = "Couldn't change the controls";
inline constexpr std::string_view create = "Couldn't create the controls profile";
inline constexpr std::string_view import = "Couldn't import the profile JSON";
inline constexpr std::string_view editor = "Couldn't open the controls editor";
}  // namespace controls_failure

// The sheet's status line: for the app whose settings were last requested (an action's failure,
// which the error dialog says too, under the heading); for it and the newest load only (checked
// before posting as well; a load's failure stays on the sheet); or always.
void post_controls_status_to_ui(const WeakWindow& weak, std::string package, std::string_view heading,
                                std::string text);
void post_controls_load_failure(const SharedState& state, std::uint64_t generation, const WeakWindow& weak,
                                std::string package, std::string text);
void launcher_post_text_to_ui(const WeakWindow& weak, std::string text);

// UI thread: the application's rows as the root's records, field by field, and the whole page
// as the sheet's publication.
std::vector<ControlsEditorListItem> controls_rows_to_model(const std::vector<controls::ControlsEditorListItem>& rows);
ControlsPublication controls_publication(ControlsPageData page);

}  // namespace korvo::launcher
