// The controls sheet's workers and results against the tests' daemon over real sockets, with the
// handlers wired on a real root window (offscreen), invoked as the sheet raises them.
#include <gtest/gtest.h>

#include <algorithm>

#include "controls_fixture.hpp"
#include "controls_page.hpp"
#include "controls_validation.hpp"
#include "korvo/support/file.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "qml_probe.hpp"
#include "wired_root.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
namespace res = p::response;
using korvo::testing::DaemonInventory;
using korvo::testing::DaemonSocket;
using korvo::testing::InputProfileStore;
using korvo::testing::ScopedEnv;
namespace reply = korvo::testing::reply;
using testing::spin_until;

// The stock inventory assigns a profile to the first app and none to the second.
const QString racer = QStringLiteral("com.example.racer");
const QString notes = QStringLiteral("com.example.notes");

// For literals known to be valid: the parse result is dereferenced unchecked.
p::Uuid uuid(const char* text) { return *p::Uuid::parse(text); }

// The second stored profile. It differs from the fixture in name and id alone, so it serves as the
// other choice, and its lower-case name sorts after "Racing".
p::InputProfile lower_racing() {
  p::InputProfile profile = valid_controls_profile();
  profile.name = "racing";
  profile.id = p::ProfileId{{uuid("00000000-0000-0000-0000-0000000000b2")}};
  return profile;
}

// The daemon's stock: two profiles, with the given one assigned to the racer app. The lower-case
// profile is stored first, so a page that lists "Racing" first has really sorted. The pad's
// persistent id is the one the fixture gives to player 0, so its row shows as assigned.
DaemonInventory controls_inventory(p::InputProfile assigned = valid_controls_profile()) {
  DaemonInventory inventory;
  inventory.input_profiles = InputProfileStore{{lower_racing(), assigned}, {}};
  inventory.input_profiles->assignments.packages[racer.toStdString()] = assigned.id;
  p::HostGamepadDevice pad;
  pad.name = "Pad";
  pad.persistent_id = "pad-1";
  pad.vendor_id = 0x045e;
  pad.product_id = 0x028e;
  inventory.answers["GetHostGamepads"] = res::HostGamepads{{{pad}}};
  return inventory;
}

// Runs the handlers of a wired root window against the test daemon. The helpers follow one
// pattern: note a counter or a position in the request log, act, then wait for a change or look at
// the requests added since.
class ControlsPage : public testing::WiredRoot {
 protected:
  ControlsPage() : WiredRoot(controls_inventory()) {}
  void SetUp() override {
    WiredRoot::SetUp();
    // The callbacks act on the loaded app. It is set after the base's SetUp, and a test that
    // switches to another app has to set it again.
    root_->set_loaded_settings_package(racer);
  }

  // Counts the publications of the profile rows. It rises even when a new page equals the old one,
  // so it tells that a load arrived where the contents could not.
  std::uint64_t pages() { return root().controls_profile_rows()->publication(); }
  std::string status() { return root().controls_status().toStdString(); }
  // The error dialog's heading while it is open: a failure posts it before the status line.
  std::string heading() { return root().error_open() ? root().error_title().toStdString() : ""; }
  // A position in the daemon's request log; count_since() and variants_since() look at what came
  // after it.
  std::size_t requests_so_far() const { return daemon_->requests().size(); }
  std::size_t count_since(std::size_t from) const { return daemon_->requests().size() - from; }
  std::vector<std::string> variants_since(std::size_t from) const { return daemon_->variants(DaemonSocket::Admin, from); }

  // Opens the page of the loaded app as opening its options does, and waits until it is shown.
  void load(const QString& package = racer) {
    // Read before the worker starts. Read afterwards, a quick page might already be counted and
    // the wait would run out.
    const std::uint64_t before = pages();
    launcher_spawn_generation_worker(state_, package.toStdString(), root_.weak);
    ASSERT_TRUE(spin_until([&] { return pages() > before; }));
  }
  // Raises a sheet callback and waits until a new page is shown or the status line is written.
  void raise(const char* callback, QVariantList args) {
    const std::uint64_t before = pages();
    // An old status text would end the wait at once, and an old dialog would pass for the heading
    // of this call.
    root().set_controls_status(QString());
    root().set_error_open(false);
    sheet_call(callback, args);
    // Ends on a page or on a status text, whichever comes first, so the caller still has to check
    // which of the two happened.
    ASSERT_TRUE(spin_until([&] { return pages() > before || !status().empty(); })) << callback;
  }
  // The assigned profile is marked with a star, so order and assignment are checked together.
  std::vector<std::string> profile_rows() {
    std::vector<std::string> out;
    for (const auto& row : root().controls_profile_rows_model().rows())
      out.push_back(row.name.toStdString() + (row.assigned ? "*" : ""));
    return out;
  }
  // Reads the daemon's own copy, not what the page shows. An unknown id gives a default profile,
  // so the comparison that follows fails instead of the helper.
  p::InputProfile stored(const p::ProfileId& id) {
    const DaemonInventory inventory = daemon_->inventory();
    for (const auto& profile : inventory.input_profiles->profiles)
      if (profile.id == id) return profile;
    return {};
  }
};

TEST_F(ControlsPage, ShowsTheAssignedProfileAndNothingForAnAppWithoutOne) {
  load();
  EXPECT_EQ(profile_rows(), (std::vector<std::string>{"Racing*", "racing"}));  // upper case first
  const auto& first = root().controls_profile_rows_model().rows()[0];
  EXPECT_EQ(first.id, "3f2c7a10-5b4e-4c1d-9e8f-0a1b2c3d4e5f");
  EXPECT_EQ(first.detail, "7 bindings · 3 touch zones · Player 1 · gamepad Auto");
  EXPECT_EQ(root().controls_assigned_profile(), "Racing");
  EXPECT_EQ(root().controls_profile_json().toStdString(), p::input_profile_to_pretty_json(valid_controls_profile()));
  EXPECT_TRUE(root().controls_editable());
  EXPECT_EQ(root().controls_profile_name(), "Racing");
  // The two editor texts are the gamepad visibility (b) and the touch controller (a).
  EXPECT_EQ(root().controls_editor_text_b(), "Auto");
  EXPECT_EQ(root().controls_editor_text_a(), "Player 1");
  EXPECT_EQ(root().controls_active_action_set(), "Drive");
  const auto& bindings = root().controls_binding_rows_model().rows();
  ASSERT_EQ(bindings.size(), 7u);
  // This row type is the window's, not the model's of the same name. Its fields run id, first
  // button, second button, detail, title, active, so rows cannot be copied over from the model's
  // tests.
  EXPECT_EQ(bindings[0], (ControlsEditorListItem{"b-regular", "Activator", "Remove", "Regular · Always",
                                                 "Keyboard key 62 → Jump", false}));
  EXPECT_EQ(root().controls_action_rows_model().rows().size(), 5u);
  // These rows hold the action sets, despite the property's name: "drive" is active and "menu" can
  // be activated.
  const auto& sets = root().controls_activator_rows_model().rows();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_TRUE(sets[0].active);
  EXPECT_EQ(sets[1].primary_label, "Activate");
  const auto& pads = root().controls_controller_rows_model().rows();
  ASSERT_EQ(pads.size(), 1u);
  EXPECT_EQ(pads[0], (ControlsEditorListItem{R"({"kind":"persistent","persistent_id":"pad-1"})", "P1 · next", "",
                                             "slot 0 · 045e:028e · persistent identity", "Pad", true}));
  // One row per device layout, not per calibration: the fixture's single layout holds two.
  EXPECT_EQ(root().controls_calibration_rows_model().rows().size(), 1u);
  EXPECT_EQ(root().controls_touch_layout_rows_model().rows()[0].title, "Landscape · Standard");
  EXPECT_EQ(status(), "");

  // Another app without a profile, then one whose profile is gone: no editor.
  for (const char* missing : {"", "00000000-0000-0000-0000-0000000000ff"}) {
    DaemonInventory inventory = controls_inventory();
    // The empty string leaves the app unassigned; the other id belongs to no stored profile. Both
    // have to look the same to the user.
    if (*missing) inventory.input_profiles->assignments.packages[notes.toStdString()] = p::ProfileId{{uuid(missing)}};
    daemon_->set_inventory(inventory);
    // Set before the load, since a page for an app other than the loaded one is dropped.
    root().set_loaded_settings_package(notes);
    // A leftover text, to show that a page which arrives clears the status line.
    root().set_controls_status(QStringLiteral("old"));
    load(notes);
    EXPECT_EQ(profile_rows(), (std::vector<std::string>{"Racing", "racing"})) << missing;
    EXPECT_EQ(root().controls_assigned_profile(), "No profile");
    EXPECT_EQ(root().controls_profile_json(), "");
    EXPECT_FALSE(root().controls_editable());
    EXPECT_EQ(root().controls_profile_name(), "");
    EXPECT_EQ(root().controls_editor_text_a(), "");
    EXPECT_EQ(root().controls_editor_text_b(), "");
    EXPECT_EQ(root().controls_active_action_set(), "");
    // The lists still hold the rows of the racer's profile or of the round before, so each one has
    // to be emptied, not just left alone.
    for (RecordListModel* rows : {root().controls_binding_rows(), root().controls_action_rows(),
                                  root().controls_activator_rows(), root().controls_controller_rows(),
                                  root().controls_calibration_rows(), root().controls_touch_layout_rows()})
      EXPECT_EQ(rows->count(), 0);
    EXPECT_EQ(status(), "");
  }
}

// The loads run here, on the test's thread, in the order the test needs.
TEST_F(ControlsPage, OnlyTheNewestLoadOfTheLoadedAppReachesThePage) {
  // Taking a number makes the earlier ones stale; a load carries its number along and counts only
  // while that is still the newest.
  const std::uint64_t older = take_request_generation(*state_);
  const std::uint64_t newer = take_request_generation(*state_);
  load_input_profiles(state_, racer.toStdString(), newer, root_.weak);
  // The load has posted its result to the UI thread, which is this one; nothing shows until the
  // posted work runs.
  testing::one_turn();
  EXPECT_EQ(profile_rows(), (std::vector<std::string>{"Racing*", "racing"}));

  // The older load answered last: neither its page nor its failure shows.
  const std::uint64_t shown = pages();
  daemon_->script(DaemonSocket::Admin, "ListInputProfiles", reply::Admin{res::InputProfiles{}});
  load_input_profiles(state_, racer.toStdString(), older, root_.weak);
  daemon_->script(DaemonSocket::Admin, "ListInputProfiles", reply::Admin{res::Error{"late"}});
  load_input_profiles(state_, racer.toStdString(), older, root_.weak);
  testing::one_turn();
  // The publication count catches a stale page even if its rows happened to match those shown.
  EXPECT_EQ(pages(), shown);
  EXPECT_EQ(status(), "");

  // A failure posted while current, overtaken by a newer load before the UI runs it.
  daemon_->script(DaemonSocket::Admin, "ListInputProfiles", reply::Admin{res::Error{"raced"}});
  load_input_profiles(state_, racer.toStdString(), newer, root_.weak);
  // Taken after the load has finished but before its posted result runs. The number therefore has
  // to be checked again on the UI thread: a check in the worker alone would let "raced" through.
  take_request_generation(*state_);
  testing::one_turn();
  EXPECT_EQ(status(), "");

  // Another app's options opened meanwhile: the page and failures for this one do not show.
  root().set_loaded_settings_package(notes);
  // This number is the newest, so only the comparison with the loaded app can drop the results.
  const std::uint64_t current = take_request_generation(*state_);
  daemon_->script(DaemonSocket::Admin, "ListInputProfiles", reply::Admin{res::InputProfiles{}});
  load_input_profiles(state_, racer.toStdString(), current, root_.weak);
  daemon_->script(DaemonSocket::Admin, "ListInputProfiles", reply::Admin{res::Error{"elsewhere"}});
  load_input_profiles(state_, racer.toStdString(), current, root_.weak);
  testing::one_turn();
  EXPECT_EQ(pages(), shown);
  EXPECT_EQ(profile_rows(), (std::vector<std::string>{"Racing*", "racing"}));
  EXPECT_EQ(status(), "");
}

// The cases follow the three reads of a load, each with an error from the daemon and with an
// answer of the wrong kind.
TEST_F(ControlsPage, AFailedLoadSaysWhichReadFailedAndKeepsThePage) {
  load();
  struct Case {
    const char* variant;
    p::AdminResponsePayload answer;
    const char* want;
  };
  const Case cases[] = {
      {"ListInputProfiles", res::Error{"boom"}, "Load input profiles failed: boom"},
      {"ListInputProfiles", res::Ack{}, "Unexpected input-profile list response: Ack"},
      {"GetInputProfileAssignments", res::Error{"boom"}, "Load profile assignment failed: boom"},
      {"GetInputProfileAssignments", res::Ack{}, "Unexpected input-profile assignments response: Ack"},
      {"GetHostGamepads", res::Error{"boom"}, "Load controller inventory failed: boom"},
      {"GetHostGamepads", res::InputProfiles{}, "Unexpected controller inventory response: InputProfiles([])"},
  };
  for (const Case& c : cases) {
    root().set_controls_status(QString());
    // A scripted answer serves a single request. The reads that come before the failing one get
    // their normal answers, so the message names the right step.
    daemon_->script(DaemonSocket::Admin, c.variant, reply::Admin{c.answer});
    launcher_spawn_generation_worker(state_, racer.toStdString(), root_.weak);
    EXPECT_TRUE(spin_until([&] { return !status().empty(); })) << c.want;
    EXPECT_EQ(status(), c.want);
    // The sheet's status line is the failure's place: no dialog comes over the options.
    EXPECT_EQ(heading(), "") << c.want;
    // The page from before the failure stays; a half-read one must not replace it.
    EXPECT_EQ(root().controls_assigned_profile(), "Racing");
  }
}

TEST_F(ControlsPage, AssigningReadsTheIdFirstThenReloads) {
  load();
  std::size_t from = requests_so_far();
  // The id is parsed before the daemon is asked, so a malformed one costs no request; the count
  // below confirms it for both bad ids.
  raise("assign_input_profile", {QStringLiteral("abc")});
  EXPECT_EQ(status(), "Invalid profile id: UUID parsing failed: invalid length: found 3");
  EXPECT_EQ(heading(), "Couldn't assign the controls profile");
  // A chooser position with no record sends no id, and hears why nothing happened.
  raise("assign_input_profile", {QString()});
  EXPECT_EQ(status(), "Invalid profile id: UUID parsing failed: invalid length: found 0");
  EXPECT_EQ(count_since(from), 0u);

  // Braces and upper case are accepted. The request carries the parsed value, so the spelling does
  // not reach the daemon.
  raise("assign_input_profile", {QStringLiteral("{00000000-0000-0000-0000-0000000000B2}")});
  EXPECT_EQ(testing::admin_payloads<p::request::AssignInputProfile>(*daemon_, from),
            (std::vector<p::request::AssignInputProfile>{{racer.toStdString(), lower_racing().id.value}}));
  // The star moves because the page is loaded again after the assignment.
  EXPECT_EQ(profile_rows(), (std::vector<std::string>{"Racing", "racing*"}));
  EXPECT_EQ(root().controls_assigned_profile(), "racing");

  daemon_->script(DaemonSocket::Admin, "AssignInputProfile", reply::Admin{res::Error{"no such profile"}});
  // A well-formed id without hyphens gets past the parser, so the failure here is the daemon's
  // own.
  raise("assign_input_profile", {QStringLiteral("00000000000000000000000000000001")});
  EXPECT_EQ(status(), "Assign profile failed: no such profile");
  EXPECT_EQ(heading(), "Couldn't assign the controls profile");
  // An Ack is not the answer an assignment expects, so even this friendly reply is reported as a
  // failure.
  daemon_->script(DaemonSocket::Admin, "AssignInputProfile", reply::Admin{res::Ack{}});
  raise("assign_input_profile", {QStringLiteral("urn:uuid:00000000-0000-0000-0000-000000000001")});
  EXPECT_EQ(status(), "Unexpected assign-profile response: Ack");
}

TEST_F(ControlsPage, EachEditSavesTheNextRevisionOfTheDaemonsProfile) {
  using Check = std::function<void(const p::InputProfile&)>;
  struct Case {
    const char* callback;
    QVariantList args;
    Check check;
  };
  // One case per edit callback, each with its own check. The changes can be read off the fixture:
  // touch controller 0 becomes 1, the active set goes from "drive" to "menu", and a regular
  // activator becomes a long press of 400 ms.
  const Case cases[] = {
      {"controls_edit_a", {QStringLiteral(" Rally\u3000")}, [](const auto& x) { EXPECT_EQ(x.name, "Rally"); }},
      {"controls_edit_g", {}, [](const auto& x) { EXPECT_EQ(x.gamepad_visibility, p::GamepadVisibility::Hidden); }},
      {"controls_edit_h", {}, [](const auto& x) { EXPECT_EQ(x.touch_controller, 1); }},
      {"controls_edit_f", {}, [](const auto& x) { EXPECT_EQ(x.active_action_set, "menu"); }},
      {"controls_edit_e", {QStringLiteral("menu")}, [](const auto& x) { EXPECT_EQ(x.active_action_set, "menu"); }},
      {"controls_edit_d", {QStringLiteral("b-regular")},
       [](const auto& x) { EXPECT_EQ(x.bindings[0].activator, p::Activator(p::activator::LongPress{400, false})); }},
      {"controls_edit_b", {QStringLiteral("b-turbo")}, [](const auto& x) { EXPECT_EQ(x.bindings.size(), 6u); }},
      {"controls_edit_c", {QStringLiteral(R"({"kind":"connection","controller_id":3,"connection_generation":9})")},
       [](const auto& x) {
         // Players 0 and 1 are taken, so the new connection becomes the third entry, as player 2.
         ASSERT_EQ(x.controller_assignments.size(), 3u);
         EXPECT_EQ(x.controller_assignments[2], (p::ControllerAssignment{2, p::selector::Connection{3, 9}}));
       }},
  };
  const p::InputProfile original = valid_controls_profile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callback);
    // A fresh stock for each case. Otherwise the revision would go on rising and the edits before
    // would show in the profile.
    daemon_->set_inventory(controls_inventory());
    const std::size_t from = requests_so_far();
    raise(c.callback, c.args);
    EXPECT_EQ(status(), "");
    const auto saves = testing::admin_payloads<p::request::SaveInputProfile>(*daemon_, from);
    ASSERT_EQ(saves.size(), 1u);
    // The edit raises the revision itself and sends the result; 1 becomes 2.
    EXPECT_EQ(saves[0].profile.revision, original.revision + 1);
    c.check(saves[0].profile);
    // The daemon has stored exactly what was sent, so later reads see this edit.
    EXPECT_EQ(stored(original.id), saves[0].profile);
    const auto order = variants_since(from);
    // First the edit: it looks up the assigned id, reads that profile from the daemon rather than
    // from the page, and saves it. Then come the three reads of a new load. Requests after the
    // sixth are not compared.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 6),
              (std::vector<std::string>{"GetInputProfileAssignments", "GetInputProfile", "SaveInputProfile",
                                        "ListInputProfiles", "GetInputProfileAssignments", "GetHostGamepads"}));
  }
}

TEST_F(ControlsPage, ARefusedEditSavesNothingAndSaysWhy) {
  struct Case {
    const char* callback;
    QVariantList args;
    std::function<void()> arrange;
    std::string want;
  };
  // Makes a step that scripts an answer later. It copies its arguments, so it can run after this
  // call has returned, just before its own case.
  const auto answer = [&](const char* variant, p::AdminResponsePayload payload) {
    return [=, this] { daemon_->script(DaemonSocket::Admin, variant, reply::Admin{payload}); };
  };
  // The causes come in the order an edit meets them being mixed: a refused change, a failed or odd
  // reply to one of the reads, a profile that is gone, and an app without an assignment.
  const Case cases[] = {
      {"controls_edit_a", {QStringLiteral("   ")}, {}, "Edit controls failed: Profile name must not be empty"},
      {"controls_edit_d", {QStringLiteral("b-axis")}, {},
       "Edit controls failed: bindings[6].activator: only button controls support non-regular activators"},
      {"controls_edit_b", {QStringLiteral("nope")}, {}, "Edit controls failed: Unknown binding: nope"},
      {"controls_edit_g", {}, answer("GetInputProfileAssignments", res::Error{"down"}), "Edit controls failed: down"},
      {"controls_edit_g", {}, answer("GetInputProfileAssignments", res::Ack{}),
       "Edit controls failed: unexpected input-profile assignments response: Ack"},
      {"controls_edit_g", {}, answer("GetInputProfile", res::InputProfile{}),
       "Edit controls failed: unexpected input-profile response: InputProfile(None)"},
      {"controls_edit_g", {}, [&] { root().set_loaded_settings_package(notes); },
       "Edit controls failed: the app has no assigned controls profile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // Undoes the switch to the other app that a case may have made; the case's own arrangement
    // comes after it.
    root().set_loaded_settings_package(racer);
    if (c.arrange) c.arrange();
    const std::size_t from = requests_so_far();
    raise(c.callback, c.args);
    EXPECT_EQ(status(), c.want);
    EXPECT_EQ(heading(), "Couldn't change the controls");
    // Whatever the cause, no save may have gone out, or the daemon would hold a profile the user
    // was told had been refused.
    EXPECT_TRUE(testing::admin_payloads<p::request::SaveInputProfile>(*daemon_, from).empty());
  }

  root().set_loaded_settings_package(racer);
  const std::size_t from = requests_so_far();
  // The selector is parsed before the daemon is asked: an unknown kind costs no request. Only the
  // start of the message is compared, so the rest of its wording may change.
  raise("controls_edit_c", {QStringLiteral(R"({"kind":"usb"})")});
  EXPECT_TRUE(status().starts_with("Invalid controller assignment: unknown variant `usb`")) << status();
  EXPECT_EQ(heading(), "Couldn't change the controls");
  EXPECT_EQ(count_since(from), 0u);
}

TEST_F(ControlsPage, RemovingTheLastBindingOfAnActionKeepsTheTouchControlsOthersStillUse) {
  p::InputProfile profile = valid_controls_profile();
  // "fire" has two bindings in the fixture. Taking one away here makes "b-long" the last, so that
  // its removal reaches the action as well.
  std::erase_if(profile.bindings, [](const p::Binding& b) { return b.id == "b-turbo"; });
  daemon_->set_inventory(controls_inventory(profile));
  raise("controls_edit_b", {QStringLiteral("b-long")});
  ASSERT_EQ(status(), "");
  // Taken from the daemon, so the clean-up has been saved and not merely shown.
  const p::InputProfile saved = stored(profile.id);
  EXPECT_TRUE(std::none_of(saved.actions.begin(), saved.actions.end(), [](const auto& a) { return a.id == "fire"; }));
  // The swipe was the fire action's alone; the combo's sequence still presses the button.
  ASSERT_EQ(saved.variants[0].controls.size(), 2u);
  EXPECT_EQ(std::get<p::touch::Button>(saved.variants[0].controls[0]).id, "fire");
  EXPECT_EQ(std::get<p::touch::Stick>(saved.variants[0].controls[1]).id, "stick");
}

// Both edits start from the same stored profile. If they overlapped, both would read revision 1
// and save revision 2, and one change would be lost.
TEST_F(ControlsPage, TwoEditsStartedTogetherBothLandOneAfterTheOther) {
  const std::size_t from = requests_so_far();
  // Raised without waiting, so that the second starts while the first may still be running.
  sheet_call("controls_edit_a", {QStringLiteral("Rally")});
  sheet_call("controls_edit_g", {});
  // Revision 3 is reached only after two saves in a row, 1 to 2 to 3.
  ASSERT_TRUE(spin_until([&] { return stored(valid_controls_profile().id).revision == 3; }));
  const p::InputProfile saved = stored(valid_controls_profile().id);
  EXPECT_EQ(saved.name, "Rally");
  EXPECT_EQ(saved.gamepad_visibility, p::GamepadVisibility::Hidden);
  std::vector<std::string> edit_steps;
  // The reloads and the assignment lookups may fall between the steps of the other edit, so they
  // are left out of the comparison.
  for (const std::string& v : variants_since(from))
    if (v == "GetInputProfile" || v == "SaveInputProfile") edit_steps.push_back(v);
  EXPECT_EQ(edit_steps, (std::vector<std::string>{"GetInputProfile", "SaveInputProfile", "GetInputProfile",
                                                  "SaveInputProfile"}));
  const auto saves = testing::admin_payloads<p::request::SaveInputProfile>(*daemon_, from);
  ASSERT_EQ(saves.size(), 2u);
  // Nothing here says which edit came first, only that the second save builds on the first.
  EXPECT_EQ(saves[1].profile.revision, saves[0].profile.revision + 1);
}

TEST_F(ControlsPage, TemplatesImportsClearingAndTheAppsEditor) {
  const std::string package = racer.toStdString();
  std::size_t from = requests_so_far();
  // An unknown template and broken JSON are both refused before the daemon is asked; the count
  // below covers the two.
  raise("create_profile_from_template", {QStringLiteral("Blank")});
  EXPECT_EQ(status(), "Unknown controls template: Blank");
  EXPECT_EQ(heading(), "Couldn't create the controls profile");
  raise("import_input_profile", {QStringLiteral("{")});
  EXPECT_TRUE(status().starts_with("Invalid profile JSON: ")) << status();
  EXPECT_EQ(heading(), "Couldn't import the profile JSON");
  EXPECT_EQ(count_since(from), 0u);

  daemon_->script(DaemonSocket::Admin, "CreateInputProfileFromTemplate", reply::Admin{res::Ack{}});
  raise("create_profile_from_template", {QStringLiteral("keyboard_mouse")});
  EXPECT_EQ(status(), "Create template failed: unexpected input-profile response: Ack");
  EXPECT_EQ(heading(), "Couldn't create the controls profile");
  // Without a profile in the reply there is no id to assign, so the second step must not run.
  EXPECT_TRUE(testing::admin_payloads<p::request::AssignInputProfile>(*daemon_, from).empty());

  // A new profile is assigned by the id the daemon gave it.
  p::InputProfile made = lower_racing();
  // An id that is in neither stored profile: seeing it in the assignment shows that it came from
  // the daemon's reply.
  made.id = p::ProfileId{{uuid("00000000-0000-0000-0000-0000000000c3")}};
  from = requests_so_far();
  daemon_->script(DaemonSocket::Admin, "CreateInputProfileFromTemplate", reply::Admin{res::InputProfile{{made}}});
  raise("create_profile_from_template", {QStringLiteral("keyboard_mouse")});
  // The new profile's name is made from the package name.
  EXPECT_EQ(testing::admin_payloads<p::request::CreateInputProfileFromTemplate>(*daemon_, from),
            (std::vector<p::request::CreateInputProfileFromTemplate>{
                {p::InputProfileTemplate::KeyboardMouse, "Controls for com.example.racer"}}));
  EXPECT_EQ(testing::admin_payloads<p::request::AssignInputProfile>(*daemon_, from),
            (std::vector<p::request::AssignInputProfile>{{package, made.id.value}}));

  from = requests_so_far();
  daemon_->script(DaemonSocket::Admin, "ImportInputProfile", reply::Admin{res::InputProfile{{made}}});
  // The imported text carries the fixture's id, but the reply carries another one, and the
  // assignment below has to use the reply's.
  raise("import_input_profile", {QString::fromStdString(p::input_profile_to_pretty_json(valid_controls_profile()))});
  EXPECT_EQ(testing::admin_payloads<p::request::ImportInputProfile>(*daemon_, from),
            (std::vector<p::request::ImportInputProfile>{{valid_controls_profile()}}));
  EXPECT_EQ(testing::admin_payloads<p::request::AssignInputProfile>(*daemon_, from),
            (std::vector<p::request::AssignInputProfile>{{package, made.id.value}}));
  daemon_->script(DaemonSocket::Admin, "ImportInputProfile", reply::Admin{res::Error{"refused"}});
  // Compact JSON is read as well as the pretty form above, so the refusal comes from the daemon.
  raise("import_input_profile", {QString::fromStdString(p::to_json(valid_controls_profile()))});
  EXPECT_EQ(status(), "Import failed: refused");
  EXPECT_EQ(heading(), "Couldn't import the profile JSON");

  raise("clear_app_input_profile", {});
  EXPECT_EQ(root().controls_assigned_profile(), "No profile");
  // The assignment is gone from the daemon too, not just from the page.
  EXPECT_TRUE(daemon_->inventory().input_profiles->assignments.packages.empty());
  daemon_->script(DaemonSocket::Admin, "ClearAppInputProfile", reply::Admin{res::Error{"busy"}});
  raise("clear_app_input_profile", {});
  EXPECT_EQ(status(), "Clear profile failed: busy");
  EXPECT_EQ(heading(), "Couldn't clear the controls profile");
  // Clearing does not take an Ack for success, while opening the editor further down takes nothing
  // else.
  daemon_->script(DaemonSocket::Admin, "ClearAppInputProfile", reply::Admin{res::Ack{}});
  raise("clear_app_input_profile", {});
  EXPECT_EQ(status(), "Unexpected clear-profile response: Ack");

  // The app's own editor (no window activator here, so no token); the options view closes only
  // on Ack.
  root().set_app_settings_open(true);
  from = requests_so_far();
  daemon_->script(DaemonSocket::Admin, "OpenAppControlsEditor", reply::Admin{res::Error{"app is not running"}});
  raise("open_controls_editor", {});
  EXPECT_EQ(status(), "Open the app before editing its controls: app is not running");
  EXPECT_EQ(heading(), "Couldn't open the controls editor");
  EXPECT_EQ(testing::admin_payloads<p::request::OpenAppControlsEditor>(*daemon_, from),
            (std::vector<p::request::OpenAppControlsEditor>{{package, std::nullopt}}));
  daemon_->script(DaemonSocket::Admin, "OpenAppControlsEditor", reply::Admin{res::InputProfiles{}});
  raise("open_controls_editor", {});
  EXPECT_EQ(status(), "Unexpected editor response: InputProfiles([])");
  // After the two failed attempts the options are still open, so the user can read the message
  // there.
  EXPECT_TRUE(root().app_settings_open());
  daemon_->script(DaemonSocket::Admin, "OpenAppControlsEditor", reply::Admin{res::Ack{}});
  // Called directly instead of through raise(): success is awaited by the options closing, not by
  // a page or a status text.
  sheet_call("open_controls_editor", {});
  EXPECT_TRUE(spin_until([&] { return !root().app_settings_open(); }));
}

TEST_F(ControlsPage, CopyingTheProfileJsonGoesThroughWlCopy) {
  ScopedEnv env;
  // The directory of fakes comes first in PATH, so its wl-copy is found before an installed one.
  // The other switches are unset, so that values from the surrounding environment cannot steer the
  // fake.
  env.set("PATH", std::string(KORVO_SOURCE_DIR) + "/tests/fakes:/usr/bin:/bin")
      .set("KORVO_FAKE_CLIPBOARD", dir_ / "clipboard")
      .unset("KORVO_FAKE_CALLS")
      .unset("KORVO_FAKE_WL_COPY_READ")
      .unset("KORVO_FAKE_WL_COPY_PID")
      .unset("KORVO_FAKE_WL_COPY_STATUS");
  // The copy takes the JSON shown on the page, so a page has to be loaded first.
  load();
  raise("copy_profile_json", {});
  EXPECT_EQ(status(), "Profile JSON copied");
  // A clipboard file that was not written reads as "?", which cannot equal the JSON.
  EXPECT_EQ(read_file(dir_ / "clipboard").value_or("?"), root().controls_profile_json().toStdString());
  // Success is told on the sheet alone; the launcher's general message stays empty.
  EXPECT_FALSE(state_->status_message.get()->has_value());

  env.set("KORVO_FAKE_WL_COPY_STATUS", "1");
  raise("copy_profile_json", {});
  // A failure goes to three places: the sheet's status line, the error dialog and the launcher's
  // general message, which uses the longer wording.
  EXPECT_EQ(status(), "Copy failed: wl-copy exited with exit status: 1");
  EXPECT_EQ(heading(), "Couldn't copy");
  EXPECT_EQ(root().error_message(), "Copy failed: wl-copy exited with exit status: 1");
  EXPECT_EQ(state_->status_message.get()->value_or(""), "Copy profile JSON failed: wl-copy exited with exit status: 1");
}

// Every starting point of the demo's daemon makes a profile the launcher would save: an edit of
// it in the editor is not refused.
TEST(DemoStartingPoints, MakeProfilesTheLauncherWouldSave) {
  // Declared before the daemon and so destroyed after it: the directory with the sockets outlives
  // their user.
  korvo::testing::TempDir dir;
  auto daemon = korvo::testing::TestDaemon::start(dir / "run", korvo::testing::demo_program_inventory());
  ASSERT_TRUE(daemon) << daemon.error().text;
  using T = p::InputProfileTemplate;
  for (T layout : {T::Blank, T::NativeGamepad, T::KeyboardMouse, T::TouchDualStick, T::TouchSingleStick}) {
    // Asks over the admin socket as a client would, without a window or the handlers.
    auto reply = transport::send_admin_request((*daemon)->socket_path(DaemonSocket::Admin),
                                               p::request::CreateInputProfileFromTemplate{layout, "Controls"});
    ASSERT_TRUE(reply) << reply.error().text;
    const auto* made = reply->get_if<res::InputProfile>();
    // The reply may be of the right kind and still hold no profile, so both are checked before it
    // is dereferenced.
    ASSERT_TRUE(made && made->value) << p::to_json(*reply);
    const auto problem = validate_input_profile(*made->value);
    // The result holds the first problem found and is empty for a valid profile. The message that
    // dereferences it is built only when the expectation fails, and so only when there is a
    // problem.
    EXPECT_FALSE(problem) << p::to_json(layout) << ": " << problem->display();
  }
}

}  // namespace
}  // namespace korvo::launcher
