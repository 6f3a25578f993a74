/*
 * Carries the controls page's requests to the daemon from worker threads and brings the outcome to
 * the window. An action that changes a profile or an assignment ends, on success, in
 * launcher_spawn_generation_worker, which loads the whole page afresh; a failure goes to the
 * status line and a failure notice instead. Each load carries a generation number, so that a late
 * result can be told from the current one. Workers reach the window only through steps posted to
 * it.
 */
#include "controls_page.hpp"

#include <mutex>
#include <string_view>
#include <utility>

#include "app_workers.hpp"
#include "clipboard.hpp"
#include "workers.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;
namespace req = p::request;
namespace res = p::response;

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

// Supplies the socket path and passes on the two lead-in texts, one for a failed request and one
// for an answer of another type, so the error comes back ready to show.
template <class Expected>
std::expected<Expected, std::string> exchange(const LauncherAppState& state, p::AdminRequestPayload request,
                                              std::string_view failed, std::string_view unexpected) {
  return request_admin_answer<Expected>(state.admin_socket_path, std::move(request), failed, unexpected);
}

// Serves the requests answered with a single profile: get, save, create and import.
std::expected<p::InputProfile, std::string> request_profile(const LauncherAppState& state,
                                                            p::AdminRequestPayload request) {
  return expect_input_profile_response(admin_round_trip(state.admin_socket_path, std::move(request)));
}

// Steps 2 to 8 of an edit; the text is the failure's.
std::expected<void, std::string> edit_and_save(const LauncherAppState& state, const std::string& package,
                                               const ControlsEdit& edit) {
  // The table and the profile are read afresh, not taken from the page, so the edit applies to
  // what the daemon holds now. The failure text has no lead-in here, because apply_controls_edit
  // puts "Edit controls failed: " before it.
  auto table = exchange<res::InputProfileAssignments>(state, req::GetInputProfileAssignments{}, "",
                                                      "unexpected input-profile assignments response: ");
  if (!table) return std::unexpected(std::move(table.error()));
  const auto assigned = table->value.packages.find(package);
  if (assigned == table->value.packages.end()) return std::unexpected("the app has no assigned controls profile");
  auto profile = request_profile(state, req::GetInputProfile{assigned->second.value});
  if (!profile) return std::unexpected(std::move(profile.error()));
  // Changes the fetched profile in place. On an error the function returns before the save
  // request, so the stored profile is not touched.
  if (auto ready = prepare_edited_profile(*profile, edit); !ready) return ready;
  // Only success matters here: the profile in the reply is dropped, because the caller reloads the
  // page.
  auto saved = request_profile(state, req::SaveInputProfile{std::move(*profile)});
  if (!saved) return std::unexpected(std::move(saved.error()));
  return {};
}

}  // namespace

void launcher_spawn_generation_worker(const SharedState& state, std::string package, const WeakWindow& weak) {
  // Taken on the calling thread, before the worker starts, so the numbers follow the order of the
  // calls and not the order in which the threads happen to run.
  const std::uint64_t generation = take_request_generation(*state);
  // The lambda holds its own copies of the state handle, the package and the weak window, since
  // the caller's references may be gone when the worker runs.
  require_worker(start_worker([state, package = std::move(package), generation, weak] {
    load_input_profiles(state, package, generation, weak);
  }));
}

void load_input_profiles(const SharedState& state, const std::string& package, std::uint64_t generation,
                         const WeakWindow& weak) {
  // Captures by reference, which holds because it is called only within this function. Returning
  // its result ends the load at the first failure, so no partly filled page is published.
  auto failed = [&](std::string text) { post_controls_load_failure(state, generation, weak, package, std::move(text)); };
  auto profiles = exchange<res::InputProfiles>(*state, req::ListInputProfiles{}, "Load input profiles failed: ",
                                               "Unexpected input-profile list response: ");
  if (!profiles) return failed(std::move(profiles.error()));
  auto assignments =
      exchange<res::InputProfileAssignments>(*state, req::GetInputProfileAssignments{}, "Load profile assignment failed: ",
                                             "Unexpected input-profile assignments response: ");
  if (!assignments) return failed(std::move(assignments.error()));
  auto gamepads = exchange<res::HostGamepads>(*state, req::GetHostGamepads{}, "Load controller inventory failed: ",
                                              "Unexpected controller inventory response: ");
  if (!gamepads) return failed(std::move(gamepads.error()));

  // The page is built on the worker. Only the profile list is moved in; the other two answers are
  // just read.
  ControlsPageData page =
      build_controls_page(package, std::move(profiles->value), assignments->value, gamepads->value, generation);
  // The UI step decides whether the page is still current.
  post_to_window(weak, [state, page = std::move(page)](LauncherWindow& root) mutable {
    apply_controls(root, *state, controls_publication(std::move(page)));
  });
}

void assign_input_profile(const SharedState& state, const std::string& package, const p::Uuid& profile_id,
                          const WeakWindow& weak) {
  // The table in the reply is not used. The reload below asks for profiles, assignments and
  // gamepads again, so that the page is built from one set of answers.
  auto assigned = exchange<res::InputProfileAssignments>(*state, req::AssignInputProfile{package, profile_id},
                                                         "Assign profile failed: ", "Unexpected assign-profile response: ");
  if (!assigned) return post_controls_status_to_ui(weak, package, controls_failure::assign, std::move(assigned.error()));
  launcher_spawn_generation_worker(state, package, weak);
}

void spawn_assign_input_profile_worker(const SharedState& state, std::string package, p::Uuid profile_id,
                                       const WeakWindow& weak) {
  // The round trip blocks, so it runs on a worker and the caller returns at once.
  require_worker(start_worker([state, package = std::move(package), profile_id, weak] {
    assign_input_profile(state, package, profile_id, weak);
  }));
}

void apply_controls_edit(const SharedState& state, const std::string& package, const ControlsEdit& edit,
                         const WeakWindow& weak) {
  // Each edit reads, changes and saves the whole profile: two of them interleaved would lose one.
  std::lock_guard one_at_a_time(state->controls_edit_lock);
  if (auto done = edit_and_save(*state, package, edit); !done)
    return post_controls_status_to_ui(weak, package, controls_failure::edit, "Edit controls failed: " + done.error());
  launcher_spawn_generation_worker(state, package, weak);
}

void spawn_controls_edit_worker(const SharedState& state, std::string package, ControlsEdit edit,
                                const WeakWindow& weak) {
  // The edit is moved into the lambda, which owns it until the worker is done; apply_controls_edit
  // only borrows it.
  require_worker(start_worker([state, package = std::move(package), edit = std::move(edit), weak] {
    apply_controls_edit(state, package, edit, weak);
  }));
}

// Sorts the reply into three cases: a profile, a failed request, or an answer that is not a
// profile. An InputProfile answer with an empty value belongs to the last.
std::expected<p::InputProfile, std::string> expect_input_profile_response(Result<p::AdminResponsePayload> reply) {
  auto answer = expect_admin_answer<res::InputProfile>(std::move(reply));
  if (answer && answer->value) return std::move(*answer->value);
  // A failed request keeps its own text, without a lead-in, so callers can put theirs in front.
  if (!answer && !answer.error().other_answer) return std::unexpected(std::move(answer.error().text));
  // An empty answer is wrapped back into the payload type to be printed; for an answer of another
  // type the error already holds the text.
  return std::unexpected("unexpected input-profile response: " +
                         (answer ? p::to_text_form(p::AdminResponsePayload(std::move(*answer))) : answer.error().text));
}

void worker_create_profile_from_template(const SharedState& state, std::string package,
                                         p::InputProfileTemplate profile_template, const WeakWindow& weak) {
  // Creating and assigning are two requests. If the second fails, the status names the assignment,
  // and nothing here takes back the creation.
  auto made = request_profile(*state, req::CreateInputProfileFromTemplate{profile_template, "Controls for " + package});
  if (!made)
    return post_controls_status_to_ui(weak, package, controls_failure::create, "Create template failed: " + made.error());
  assign_input_profile(state, package, made->id.value, weak);
}

void worker_import_input_profile(const SharedState& state, std::string package, p::InputProfile profile,
                                 const WeakWindow& weak) {
  // Same two steps as creating from a template: store first, then assign.
  auto stored = request_profile(*state, req::ImportInputProfile{std::move(profile)});
  if (!stored) return post_controls_status_to_ui(weak, package, controls_failure::import, "Import failed: " + stored.error());
  assign_input_profile(state, package, stored->id.value, weak);  // the id the daemon gave it
}

void worker_open_controls_editor(const SharedState& state, std::string package, const WeakWindow& weak) {
  // The editor's window may take the focus with a token of the launcher's own, asked for right
  // before the request as a launch asks.
  auto opened = exchange<res::Ack>(*state, req::OpenAppControlsEditor{package, request_activation_token(*state)},
                                   "Open the app before editing its controls: ", "Unexpected editor response: ");
  if (!opened) return post_controls_status_to_ui(weak, package, controls_failure::editor, std::move(opened.error()));
  // Posted only after the Ack, so a refused request leaves the settings open and its text has a
  // place to appear.
  post_app_settings_closing(weak);
}

void worker_copy_profile_json(const SharedState& state, std::string json, const WeakWindow& weak) {
  auto copied = copy_text_to_clipboard(json);
  // Success is told by the status line alone, while a failure also goes to the launcher's status
  // message and to the failure notice.
  if (copied) return launcher_post_text_to_ui(weak, "Profile JSON copied");
  launcher_set_status_message(*state, "Copy profile JSON failed: " + copied.error());
  post_failure(weak, copy_failed_heading, "Copy failed: " + copied.error());
  launcher_post_text_to_ui(weak, "Copy failed: " + copied.error());
}

void worker_clear_app_input_profile(const SharedState& state, std::string package, const WeakWindow& weak) {
  auto cleared = exchange<res::InputProfileAssignments>(*state, req::ClearAppInputProfile{package},
                                                        "Clear profile failed: ", "Unexpected clear-profile response: ");
  // On failure no reload is started, so the page keeps showing the profile it had.
  if (!cleared) return post_controls_status_to_ui(weak, package, controls_failure::clear, std::move(cleared.error()));
  launcher_spawn_generation_worker(state, package, weak);
}

// The package goes along with the status, which ties the text to the app it concerns. The heading
// is used by the failure notice only.
void post_controls_status_to_ui(const WeakWindow& weak, std::string package, std::string_view heading,
                                std::string text) {
  // Every text that comes this way is the failure of an action the user started.
  post_failure(weak, heading, text);
  post_controls_status(weak, qt_text(package), qt_text(text));
}

void post_controls_load_failure(const SharedState& state, std::uint64_t generation, const WeakWindow& weak,
                                std::string package, std::string text) {
  // A first check on the worker, which spares posting a text that is already outdated. It cannot
  // replace the check in the posted step, since a newer request may begin or another app's
  // settings may open while that step waits.
  if (!is_current_generation(*state, generation)) return;
  post_to_window(weak, [state, generation, package = qt_text(package), text = qt_text(text)](LauncherWindow& root) {
    if (!controls_publication_applies(generation, state->request_generation.load(), package,
                                      root.loaded_settings_package()))
      return;
    // The sheet's status line is this failure's place: no dialog over the options.
    show_controls_status(root, text);
  });
}

// Checks neither package nor generation: the text appears on whatever the window shows when the
// step runs.
void launcher_post_text_to_ui(const WeakWindow& weak, std::string text) {
  post_to_window(weak, [text = qt_text(text)](LauncherWindow& root) { show_controls_status(root, text); });
}

std::vector<ControlsEditorListItem> controls_rows_to_model(const std::vector<controls::ControlsEditorListItem>& rows) {
  std::vector<ControlsEditorListItem> out;
  out.reserve(rows.size());
  for (const controls::ControlsEditorListItem& row : rows) {
    // Designated initialisers must follow the order in which the record declares its fields, so a
    // reordering there has to be repeated here. The key passes through unchanged as the id.
    out.push_back({.id = qt_text(row.key),
                   .primary_label = qt_text(row.primary_action),
                   .secondary_label = qt_text(row.secondary_action),
                   .detail = qt_text(row.detail),
                   .title = qt_text(row.title),
                   .active = row.active});
  }
  return out;
}

// Converts the page's texts to Qt strings. Without details the editor fields keep their defaults,
// but the chooser's rows and the assigned name are filled all the same, so a profile can still be
// picked.
ControlsPublication controls_publication(ControlsPageData page) {
  ControlsPublication out;
  out.package = qt_text(page.package_name);
  out.generation = page.generation;
  out.profile_rows.reserve(page.profile_options.size());
  for (const ControlsProfileOption& option : page.profile_options) {
    out.profile_rows.push_back({.id = qt_text(option.profile_id),
                                .name = qt_text(option.name),
                                .detail = qt_text(option.summary),
                                .assigned = option.selected});
  }
  out.assigned_profile = qt_text(page.assigned_profile_name);
  out.profile_json = qt_text(page.profile_json);
  if (page.details) {
    const ControlsProfileDetails& details = *page.details;
    // Set only together with the details, so an editable page has the assigned profile's texts and
    // rows behind it.
    out.editable = true;
    out.profile_name = qt_text(details.name);
    // Mind the pairing: text b takes the gamepad visibility and text a the touch controller.
    out.editor_text_b = qt_text(details.gamepad_visibility_label);
    out.editor_text_a = qt_text(details.touch_controller_label);
    out.active_action_set = qt_text(details.active_action_set_label);
    out.binding_rows = controls_rows_to_model(details.binding_rows);
    out.action_rows = controls_rows_to_model(details.action_rows);
    // The target names differ from the sources: activator_rows carries the action sets,
    // calibration_rows the device layouts and touch_layout_rows the variants.
    out.activator_rows = controls_rows_to_model(details.action_set_rows);
    out.controller_rows = controls_rows_to_model(details.controller_rows);
    out.calibration_rows = controls_rows_to_model(details.device_layout_rows);
    out.touch_layout_rows = controls_rows_to_model(details.variant_rows);
  }
  return out;
}

}  // namespace korvo::launcher
