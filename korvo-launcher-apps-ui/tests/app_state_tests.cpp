/*
 * Exercises the state the launcher shares with its workers, the grouped writes that carry results
 * into the window, and the texts for dropped packages. Guarded fields and request generations are
 * tested on a bare LauncherAppState, while the write groups are applied to a real root window and
 * read back through its properties. Writes that are posted instead of applied directly only show
 * after one_turn has run the event loop. The pure rules, such as the diagnostics status or the
 * switcher index, are checked from tables without a window.
 */
#include <gtest/gtest.h>

#include <latch>
#include <limits>
#include <stdexcept>

#include "app_state.hpp"
#include "app_workers.hpp"
#include "korvo/protocol/text_form.hpp"
#include "package_kinds.hpp"
#include "qml_probe.hpp"
#include "test_app.hpp"
#include "workers.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
using testing::one_turn;

TEST(AppState, RequestGenerationsAreNeverZero) {
  LauncherAppState state;
  EXPECT_EQ(take_request_generation(state), 1u);
  EXPECT_EQ(take_request_generation(state), 2u);
  // At the largest value the next step wraps round to 0, which is skipped, so the generation
  // handed out is 1.
  state.request_generation = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(take_request_generation(state), 1u);
  EXPECT_TRUE(is_current_generation(state, 1));
  EXPECT_FALSE(is_current_generation(state, 2));
}

// The flag works as a try-lock: the first begin takes it, a second is refused until end is called.
// After a holder has thrown, begin is refused as well, although the flag then reads as not in
// progress.
TEST(AppState, OneInstallAtATimeAndABrokenFlagRefusesThemAll) {
  LauncherAppState state;
  EXPECT_TRUE(install_in_progress_try_begin(state));
  EXPECT_FALSE(install_in_progress_try_begin(state));
  EXPECT_TRUE(install_in_progress_get(state));
  install_in_progress_end(state);
  EXPECT_FALSE(install_in_progress_get(state));

  // A holder that fails breaks the field: it reads empty and takes no writes.
  EXPECT_THROW(state.install_in_progress.with([](bool&) { throw std::runtime_error("holder failed"); }),
               std::runtime_error);
  EXPECT_FALSE(install_in_progress_try_begin(state));
  EXPECT_FALSE(install_in_progress_get(state));
  // The holder writes half before it throws. The later read must give an empty string, so a value
  // left in the middle of a change is never seen, and a set afterwards reports false and changes
  // nothing.
  EXPECT_THROW(state.app_grid_filter.with([](std::string& f) {
    f = "half";
    throw std::runtime_error("holder failed");
  }),
               std::runtime_error);
  EXPECT_EQ(state.app_grid_filter.read(), "");
  EXPECT_FALSE(state.app_grid_filter.set("racer"));
  EXPECT_EQ(state.app_grid_filter.read(), "");
}

// The order is forced by the latch: the worker starts, the test gives up its own reference to the
// state, the window is destroyed, and only then may the worker publish. It reaches the window
// through a weak handle, so the publish finds nothing to write to.
TEST(AppState, APublishAfterTheWindowWentDoesNothingAndALateWorkerStillFreesTheState) {
  auto root = std::make_unique<TestRoot>();
  auto state = std::make_shared<LauncherAppState>();
  const std::weak_ptr<LauncherAppState> watched = state;
  std::latch window_gone(1);
  const WeakWindow weak = root->weak;
  std::atomic<bool> finished = false;
  // The latch and the finished flag are captured by reference and live on this stack, so the test
  // must not leave while the worker can still touch them. The state is captured by value, which
  // makes the worker its last owner.
  ASSERT_TRUE(start_worker([state, weak, &window_gone, &finished] {
    window_gone.wait();
    launcher_set_status_message(*state, "first");
    launcher_set_status_message(*state, "second");
    publish_app_grid(state, weak);
    finished = true;
  }));
  state.reset();
  // Posting stays open, the window goes.
  root->window.reset();
  window_gone.count_down();
  // finished is set while the closure still holds the state, so it does not prove the release by
  // itself. Waiting for the weak pointer to expire as well shows that the worker let go of the
  // last reference.
  ASSERT_TRUE(testing::spin_until([&] { return finished.load() && watched.expired(); }));
  // One more turn lets anything the worker may have posted run here, with the window already gone.
  one_turn();
}

// The rows show which condition wins. Loading hides saving, and both hide the comparison of the
// saved value with the running one. Once loaded and idle, enabled without active asks for a
// restart, while equal values report what this session does. A state that is neither loaded nor
// loading reads as unavailable.
TEST(WriteGroups, TheDiagnosticsStatusRule) {
  struct Case {
    DiagnosticsSettingState state;
    const char* status;
    bool restart;
  };
  const Case cases[] = {
      {{}, "Current setting unavailable.", false},
      {{.loading = true, .saving = true}, "Loading current setting\u2026", false},
      {{.enabled = true, .loaded = true, .saving = true}, "Saving setting\u2026", false},
      {{.enabled = true, .loaded = true}, "Restart Korvo to apply the saved setting.", true},
      {{.enabled = true, .active = true, .loaded = true}, "Active for this session.", false},
      {{.loaded = true}, "Off for this session.", false},
  };
  for (const Case& c : cases) {
    const DiagnosticsProperties props = diagnostics_properties(c.state);
    EXPECT_EQ(props.status, QString::fromUtf8(c.status)) << c.status;
    EXPECT_EQ(props.restart_needed, c.restart) << c.status;
  }
  EXPECT_EQ(diagnostics_properties({.error_text = "offline"}).error, "offline");
  EXPECT_EQ(diagnostics_failure_text(DiagnosticsStep::save, DiagnosticsKind::graphics, "denied"),
            "Save detailed graphics diagnostics failed: denied");
  EXPECT_EQ(diagnostics_failure_text(DiagnosticsStep::load, DiagnosticsKind::audio, "gone"),
            "Load detailed audio diagnostics failed: gone");
}

// applies says that the one chance to take the focus is used up, moves that the focus really goes
// to the grid. An empty grid leaves the chance open, a grid shown after it was used does nothing,
// and zone 3 or rail entry 2 uses it up without moving the focus away from where the user is.
TEST(WriteGroups, TheFirstNonEmptyGridTakesTheFocusOnceAndOnlyFromTheRailsFirstEntry) {
  struct Case {
    bool empty, applied;
    int zone, rail;
    FirstGridFocus expected;
  };
  for (const Case& c : {Case{true, false, 0, 0, {}}, Case{false, true, 0, 0, {}}, Case{false, false, 0, 0, {true, true}},
                        Case{false, false, 0, 2, {true, false}}, Case{false, false, 3, 0, {true, false}}}) {
    const auto got = first_grid_focus(c.empty, c.applied, c.zone, c.rail);
    EXPECT_EQ(std::pair(got.applies, got.moves), std::pair(c.expected.applies, c.expected.moves));
  }
  TestRoot root;
  LauncherAppState state;
  // A failed refresh delivers a message and no entries. It must leave grid_focus_applied false, or
  // the first real grid afterwards could not take the focus.
  apply_app_grid(*root.window, state, {.message = "Refresh failed: busy"});
  EXPECT_EQ(root->focus_zone(), 0);
  EXPECT_FALSE(state.grid_focus_applied);
  EXPECT_EQ(root->app_grid_message(), "Refresh failed: busy");
  EXPECT_EQ(root->audio_diagnostics_status(), "Current setting unavailable.");
  // An index other than 0 is set first, so that the reset to the first entry can be seen when the
  // focus moves.
  root->set_selected_app_index(3);
  apply_app_grid(*root.window, state, {.entries = {{.package_name = "a"}}, .installing = true});
  EXPECT_EQ(root->focus_zone(), 1);
  EXPECT_EQ(root->selected_app_index(), 0);
  EXPECT_TRUE(root->installing_shown());
  // The focus goes back to the rail by hand. The second filled grid must leave it there, because
  // the state remembers that the first one has been handled.
  root->set_focus_zone(0);
  apply_app_grid(*root.window, state, {.entries = {{.package_name = "a"}}});
  EXPECT_EQ(root->focus_zone(), 0);
}

TEST(WriteGroups, PageSwitchesOptionsAndArchiveWrites) {
  TestRoot root;
  // Zone and list index start away from 0, so the zeros expected after the switch to the settings
  // page are known to come from the switch.
  root->set_focus_zone(1);
  root->set_settings_list_focus_index(1);
  // Two switches in a row: opening settings has to close the stores page that the first switch
  // opened, so that one page at most is open.
  apply_page_switch(*root.window, LauncherPage::app_stores);
  apply_page_switch(*root.window, LauncherPage::settings);
  EXPECT_EQ(std::tuple(root->app_stores_open(), root->extensions_open(), root->settings_open()),
            std::tuple(false, false, true));
  EXPECT_EQ(std::tuple(root->focus_zone(), root->rail_focus_index(), root->settings_list_focus_index()),
            std::tuple(0, 3, 0));
  apply_page_switch(*root.window, LauncherPage::apps);
  EXPECT_FALSE(root->settings_open());

  root->set_switcher_open(true);
  // Opening from the switcher also closes the switcher, and the options start on the controls
  // sheet.
  apply_app_settings_opening(*root.window, {.package = "org.example.game", .from_switcher = true});
  EXPECT_FALSE(root->switcher_open());
  EXPECT_EQ(root->option_page(), "controls");
  EXPECT_EQ(root->loaded_settings_package(), "org.example.game");
  EXPECT_EQ(root->settings_package(), "org.example.game");
  apply_app_settings_opening(*root.window, {.package = "org.example.other", .permissions_tab = 2});
  EXPECT_EQ(root->permissions_tab(), 2);
  apply_app_settings_closing(*root.window);
  EXPECT_EQ(std::pair(root->app_settings_open(), root->settings_package()), std::pair(false, QString()));

  apply_archive_start(*root.window);
  EXPECT_TRUE(root->archive_dialog_open() && root->archive_busy());
  // 4000000000 does not fit the window's int property. The count is held at 2147483647, where a
  // plain conversion would show a negative number.
  apply_archive_end(*root.window, DiagnosticArchiveReply{"/tmp/a.tar.zst", 4000000000u});
  EXPECT_EQ(root->archive_warning_count(), 2147483647);
  EXPECT_EQ(root->archive_path(), "/tmp/a.tar.zst");
  // The error follows a success on purpose: the path and the warning count of the earlier archive
  // must be cleared, not left standing beside the error text.
  apply_archive_end(*root.window, std::unexpected(std::string("disk full")));
  EXPECT_EQ(std::tuple(root->archive_busy(), root->archive_path(), root->archive_warning_count(), root->archive_error()),
            std::tuple(false, QString(), 0, QString("disk full")));
}

// A publication is applied only if its package is the loaded one and its generation equals the
// current one. Results of an earlier load, or of an app the user has left, would otherwise
// overwrite the page.
TEST(WriteGroups, ControlsResultsReachOnlyTheNewestLoadOfTheLoadedApp) {
  TestRoot root;
  LauncherAppState state;
  const std::uint64_t generation = take_request_generation(state);
  root->set_loaded_settings_package(QStringLiteral("org.example.game"));
  root->set_controls_status(QStringLiteral("Profile JSON copied"));
  const ControlsPublication loaded{.package = "org.example.game",
                                   .generation = generation,
                                   .profile_rows = {{.id = "1", .name = "Pad", .assigned = true}},
                                   .assigned_profile = "Pad",
                                   .editable = true,
                                   .profile_name = "Pad",
                                   .binding_rows = {{.id = "b1", .secondary_label = "Remove"}}};
  ControlsPublication other = loaded;
  other.package = "org.example.other";
  EXPECT_FALSE(apply_controls(*root.window, state, other));
  ControlsPublication stale = loaded;
  // The comparison is for equality, not order: a generation one above the current is refused just
  // like an old one would be.
  stale.generation = generation + 1;
  EXPECT_FALSE(apply_controls(*root.window, state, stale));
  EXPECT_EQ(root->controls_assigned_profile(), "No profile");
  EXPECT_TRUE(apply_controls(*root.window, state, loaded));
  EXPECT_EQ(root->controls_assigned_profile(), "Pad");
  EXPECT_EQ(root->controls_binding_rows()->count(), 1);
  // The status text set before the load is gone, since applying a fresh result also clears the old
  // message.
  EXPECT_EQ(root->controls_status(), "");

  // Both texts are posted and arrive on the event loop, so nothing can be read before the turn.
  // What remains is the text addressed to the loaded app.
  post_controls_status(root.weak, "org.example.other", "Invalid profile JSON: x");
  post_controls_status(root.weak, "org.example.game", "Profile JSON copied");
  one_turn();
  EXPECT_EQ(root->controls_status(), "Profile JSON copied");
}

// The index is taken modulo the count and kept from going negative. For 0 and -7 with 3 entries,
// -7 leaves a remainder of -1, and adding 3 gives 2. A count of 0 yields 0 and never reaches the
// division.
TEST(WriteGroups, TheSwitcherSelectionWrapsAround) {
  struct Case {
    int current, delta, count, expected;
  };
  for (const Case& c : {Case{0, -1, 3, 2}, Case{2, 1, 3, 0}, Case{1, 1, 3, 2}, Case{0, 1, 0, 0}, Case{5, -1, 0, 0},
                        Case{0, -7, 3, 2}}) {
    EXPECT_EQ(switcher_moved_index(c.current, c.delta, c.count), c.expected)
        << c.current << " " << c.delta << " " << c.count;
  }
}

// The kind comes from the text after the last dot, in any case and with trailing spaces ignored,
// so a.apk.zip is judged as zip. A name that only starts with a dot, like .apk, has no extension,
// and a byte that is not valid UTF-8 matches nothing.
TEST(PackageKinds, KindsByExtension) {
  struct Case {
    const char* path;
    std::optional<DropPackageKind> kind;
  };
  const Case cases[] = {
      {"/d/game.XAPK", DropPackageKind::Xapk},  {"/d/a.apk.zip", std::nullopt},
      {"/d/.apk", std::nullopt},                {"/d/x.aab", DropPackageKind::AppBundle},
      {"/d/x.apk ", DropPackageKind::Apk},      {"/d/x.ApKm", DropPackageKind::Apkm},
      {"/d/bundle.esb", DropPackageKind::Esb},  {"/d/x.", std::nullopt},
      {"/d/apk", std::nullopt},                 {"/d/x. ", std::nullopt},
      {"/d/x.\xff", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(drop_package_kind(c.path), c.kind) << c.path;
}

TEST(PackageKinds, InstallTexts) {
  EXPECT_EQ(format_drop_install_progress("/home/u/  Racer.apk "), "Installing Racer.apk\u2026");
  // No usable name is left when the path has no last part, when that part is blank, or when it is
  // not valid UTF-8. The generic text then stands in for it.
  for (const char* nameless : {"/", "/home/u/   ", "/home/u/\xff.apk"})
    EXPECT_EQ(format_drop_install_progress(nameless), "Installing package\u2026") << nameless;

  // A label of spaces counts as missing, so the package name is shown in its place.
  p::AppSummary app{.details = {{.package_name = "com.example.racer", .label = "  "}}};
  const auto installed = [](p::AppSummary a) { return p::AdminResponsePayload(p::response::InstalledApp{std::move(a)}); };
  EXPECT_EQ(format_drop_install_result(installed(app)), "Installed com.example.racer");
  app.details = {{.package_name = "com.example.racer", .label = "Racer"}};
  app.native_abis = {"arm64-v8a", "armeabi-v7a"};
  // The ABI note needs both an incompatible package and a list to print. With the list emptied, or
  // with the package compatible, the plain text is used.
  app.native_abi_compatible = false;
  EXPECT_EQ(format_drop_install_result(installed(app)), "Installed Racer (no matching ABI: arm64-v8a, armeabi-v7a)");
  app.native_abis.clear();
  EXPECT_EQ(format_drop_install_result(installed(app)), "Installed Racer");
  app.native_abis = {"x86"};
  app.native_abi_compatible = true;
  EXPECT_EQ(format_drop_install_result(installed(app)), "Installed Racer");
  EXPECT_EQ(format_drop_install_result(p::response::Ack{}), "Unexpected install response: Ack");
}

}  // namespace
}  // namespace korvo::launcher
