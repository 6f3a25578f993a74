#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QQuickItem>
#include <QSignalSpy>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "launcher_shell.hpp"
#include "launcher_window.hpp"
#include "qml_probe.hpp"
#include "test_app.hpp"

namespace korvo::launcher {
namespace {

std::string text_of(const QString& value) { return value.toStdString(); }
std::string text_of(bool value) { return value ? "true" : "false"; }
std::string text_of(int value) { return std::to_string(value); }

// The shell over a root window of its own: the grid's apps and columns, and every callback the
// UI invokes recorded as "callback(arguments)".
struct Shell : ::testing::Test {
  TestRoot root;
  LauncherShell& shell = root->shell();
  std::vector<std::string> calls;

  void SetUp() override {
#define KORVO_RECORD(callback, kind, params, args)                                          \
  if constexpr (CallbackKind::kind != CallbackKind::tick) {                                 \
    root->on_##callback([this](const auto&... values) {                                     \
      std::string call = #callback "(";                                                      \
      std::string separator;                                                                 \
      ((call += separator + text_of(values), separator = ","), ...);                         \
      calls.push_back(call + ")");                                                           \
    });                                                                                      \
  }
    KORVO_ROOT_CALLBACKS(KORVO_RECORD)
#undef KORVO_RECORD
  }

  // `count` apps ("app0"…) in a grid of `columns` columns beside the 288 px rail.
  void grid(int count, int columns) {
    std::vector<AppTileData> rows;
    for (int i = 0; i < count; ++i) rows.push_back({.package = QStringLiteral("app%1").arg(i)});
    root->set_app_grid_rows(std::move(rows));
    shell.set_rail_width(288);
    shell.set_window_width(288 + 64 + 170 * columns - 22 + 1);
    ASSERT_EQ(shell.grid_columns(), count == 0 ? 1 : std::min(columns, count));
  }
  void stores(std::vector<StoreListRow> rows) { root->set_app_store_rows(std::move(rows)); }
  std::vector<std::string> take_calls() { return std::exchange(calls, {}); }
  bool press(ShellKey key, bool auto_repeat = false) { return shell.key_pressed(key, auto_repeat); }
};

using Calls = std::vector<std::string>;

TEST(ShellMetrics, GridWidthColumnsRowsAndTheSelectedRow) {
  EXPECT_EQ(grid_width_for(1280, 288), 928);
  EXPECT_EQ(grid_width_for(300, 288), 0);
  EXPECT_EQ(grid_width_for(std::nan(""), 288), 0);
  struct Case {
    double width;
    int rows, columns, row_count;
  };
  for (const Case& c : std::vector<Case>{{928, 7, 5, 2},
                                         {148, 3, 1, 3},
                                         {317, 3, 1, 3},
                                         {318, 3, 2, 2},
                                         {928, 2, 2, 1},
                                         {928, 0, 1, 0},
                                         {0, 5, 1, 5},
                                         {1e300, INT_MAX, INT_MAX, 1}}) {
    EXPECT_EQ(grid_columns_for(c.width, c.rows), c.columns) << c.width << " " << c.rows;
    EXPECT_EQ(grid_row_count_for(c.rows, grid_columns_for(c.width, c.rows)), c.row_count) << c.width << " " << c.rows;
  }
  // Rows are counted down from the exact quotient, for an index before the first tile too.
  EXPECT_EQ(grid_row_of(6, 5), 1);
  EXPECT_EQ(grid_row_of(4, 5), 0);
  EXPECT_EQ(grid_row_of(-1, 4), -1);
  EXPECT_EQ(grid_row_of(-5, 4), -2);
  EXPECT_EQ(grid_row_of(3, 0), 0);
  EXPECT_EQ(saturating_int(std::nan("")), 0);
  EXPECT_EQ(saturating_int(1e12), INT_MAX);
  EXPECT_EQ(saturating_int(-1e12), INT_MIN);
  EXPECT_EQ(saturating_add(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(saturating_add(INT_MIN, -1), INT_MIN);
}

TEST_F(Shell, TheBoundValuesFollowTheRootAndTheLayout) {
  shell.set_rail_width(288);
  shell.set_window_width(1280);
  EXPECT_EQ(shell.grid_width(), 928);
  EXPECT_EQ(std::pair(shell.grid_columns(), shell.grid_row_count()), std::pair(1, 0));
  QSignalSpy columns(&shell, &LauncherShell::grid_columns_changed);
  root->set_app_grid_rows(std::vector<AppTileData>(7));
  EXPECT_EQ(std::pair(shell.grid_columns(), shell.grid_row_count()), std::pair(5, 2));
  EXPECT_EQ(columns.count(), 1);
  root->set_selected_app_index(6);
  EXPECT_EQ(shell.selected_app_row(), 1);
  // The side of the rail: desktop's 288 or the gamepad presentation's 216.
  shell.set_rail_width(216);
  EXPECT_EQ(shell.grid_width(), 1000);
  EXPECT_EQ(shell.grid_columns(), 6);

  EXPECT_TRUE(shell.apps_page_active());
  root->set_extensions_open(true);
  EXPECT_FALSE(shell.apps_page_active());
}

TEST_F(Shell, FocusingATileCountsItsSerialUpToTheLargestInt) {
  shell.launcher_shell_focus_app_tile(3);
  shell.launcher_shell_focus_app_tile(3);
  EXPECT_EQ(std::tuple(root->focus_zone(), root->selected_app_index(), root->selection_serial()), std::tuple(1, 3, 2));
  root->set_selection_serial(INT_MAX - 1);
  shell.launcher_shell_focus_app_tile(-4);
  shell.launcher_shell_focus_app_tile(-4);
  EXPECT_EQ(root->selection_serial(), INT_MAX);
  EXPECT_EQ(root->selected_app_index(), -4);
}

TEST_F(Shell, ConfirmationTextsFollowTheStagedAction) {
  struct Case {
    const char* action;
    const char* title;
    const char* button;
    bool destructive;
  };
  for (const Case& c : std::vector<Case>{{"uninstall", "Uninstall this app?", "Uninstall", true},
                                         {"clear_data", "Clear data for this app?", "Clear data", false},
                                         {"install_unsigned", "Install unverified extension?", "Install anyway", true},
                                         {"Uninstall", "", "Uninstall", false},
                                         {"", "", "Uninstall", false}}) {
    root->set_confirm_action(QString::fromLatin1(c.action));
    EXPECT_EQ(shell.confirm_title(), c.title) << c.action;
    EXPECT_EQ(shell.confirm_button_label(), c.button) << c.action;
    EXPECT_EQ(shell.confirm_destructive(), c.destructive) << c.action;
  }
  root->set_confirm_name(QStringLiteral("op-7"));
  root->set_confirm_detail(QStringLiteral("the bundle is not trusted"));
  root->set_confirm_action(QStringLiteral("install_unsigned"));
  EXPECT_EQ(shell.confirm_message(),
            "op-7: the bundle is not trusted. It runs outside the app sandbox, with the same access to your files and "
            "devices as you. Install it only if you trust where it came from.");
  root->set_confirm_action(QStringLiteral("clear_data"));
  EXPECT_EQ(shell.confirm_message(),
            "This permanently deletes the app's saved data, settings, and cache. This can't be undone.");
}

// Stores over Extensions over Settings, desktop or gamepad; the set is the shared model itself.
TEST_F(Shell, TheMainHintsAreTheSharedSetOfThePageShown) {
  struct Case {
    bool stores, extensions, settings, desktop;
    RecordListModel* set;
    std::vector<QString> labels;
  };
  const std::vector<Case> cases = {
      {false, false, false, true, shell.apps_hints_desktop(), {"Open", "Options", "Back"}},
      {false, false, false, false, shell.apps_hints_gamepad(), {"Open", "App options", "Back"}},
      {true, true, true, true, shell.stores_hints_desktop(), {"Install", "Back"}},
      {false, true, true, true, shell.extensions_hints_desktop(), {"Install", "Uninstall", "Back"}},
      {false, false, true, true, shell.select_hints_desktop(), {"Select", "Back"}},
      {false, true, false, false, shell.extensions_hints_gamepad(), {"Install", "Uninstall", "Back"}},
      {true, false, true, false, shell.stores_hints_gamepad(), {"Install", "Back"}},
      {false, false, true, false, shell.select_hints_gamepad(), {"Select", "Back"}},
  };
  for (const Case& c : cases) {
    root->set_app_stores_open(c.stores);
    root->set_extensions_open(c.extensions);
    root->set_settings_open(c.settings);
    root->set_desktop_mode(c.desktop);
    ASSERT_EQ(shell.current_hints(), c.set);
    auto& rows = static_cast<RowModel<HintRecord>&>(*c.set).rows();
    std::vector<QString> labels;
    for (const auto& row : rows) labels.push_back(row.label);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(rows.back().glyph, c.desktop ? "Esc" : "B");
    EXPECT_EQ(rows.front().glyph, c.desktop ? "L" : "A");
  }
  EXPECT_EQ(static_cast<RowModel<HintRecord>&>(*shell.apps_hints_gamepad()).rows()[1],
            (HintRecord{"Y", "App options", "gold"}));
}

TEST_F(Shell, DownAndUpOnTheRailStopAtItsEnds) {
  for (const bool diagnostics : {false, true}) {
    root->set_show_diagnostic_actions(diagnostics);
    root->set_rail_focus_index(0);
    for (int i = 0; i < 10; ++i) shell.launcher_shell_nav_action();
    EXPECT_EQ(root->rail_focus_index(), diagnostics ? 7 : 5);
    for (int i = 0; i < 10; ++i) shell.shell_move_up();
    EXPECT_EQ(root->rail_focus_index(), 0);
  }
}

// 10 apps in 4 columns: moves from a tile, in grid zone 1 ("rail" for zone 0, "toolbar" for
// zone 2 with its first control).
TEST_F(Shell, ArrowsMoveThroughTheGrid) {
  grid(10, 4);
  struct Case {
    ShellKey key;
    int from;
    std::string to;
  };
  for (const Case& c : std::vector<Case>{{ShellKey::down, 5, "9"},
                                         {ShellKey::down, 9, "9"},
                                         {ShellKey::down, 7, "9"},
                                         {ShellKey::down, 1, "5"},
                                         {ShellKey::right, 3, "4"},
                                         {ShellKey::right, 9, "9"},
                                         {ShellKey::left, 4, "rail"},
                                         {ShellKey::left, 5, "4"},
                                         {ShellKey::left, 0, "rail"},
                                         {ShellKey::up, 1, "toolbar"},
                                         {ShellKey::up, 5, "1"},
                                         {ShellKey::up, 9, "5"}}) {
    root->set_focus_zone(1);
    root->set_selected_app_index(c.from);
    root->set_toolbar_focus_index(1);
    const int serial = root->selection_serial();
    EXPECT_TRUE(press(c.key));
    const std::string got = root->focus_zone() == 0   ? "rail"
                            : root->focus_zone() == 2 ? (root->toolbar_focus_index() == 0 ? "toolbar" : "toolbar 1")
                                                      : std::to_string(root->selected_app_index());
    EXPECT_EQ(got, c.to) << int(c.key) << " from " << c.from;
    // A move to a tile counts once, also where the tile stays.
    if (c.to != "rail" && c.to != "toolbar" && c.to != std::to_string(c.from)) {
      EXPECT_EQ(root->selection_serial(), serial + 1);
    }
  }
  // From the toolbar: Down and Escape to the remembered tile, clamped only by Down.
  root->set_focus_zone(2);
  root->set_selected_app_index(12);
  shell.launcher_shell_nav_action();
  EXPECT_EQ(std::pair(root->focus_zone(), root->selected_app_index()), std::pair(1, 9));
  root->set_focus_zone(2);
  root->set_selected_app_index(12);
  shell.launcher_shell_nav_back();
  EXPECT_EQ(std::pair(root->focus_zone(), root->selected_app_index()), std::pair(1, 12));
  EXPECT_TRUE(take_calls().empty());
}

TEST_F(Shell, RightFromTheRailEntersThePageShown) {
  struct Case {
    const char* page;
    int apps, stores, rail;
    int zone;
  };
  for (const Case& c : std::vector<Case>{{"settings", 3, 0, 3, 3},
                                         {"settings", 3, 0, 2, 0},
                                         {"stores", 3, 2, 1, 4},
                                         {"stores", 3, 0, 1, 0},
                                         {"extensions", 3, 2, 2, 0},
                                         {"apps", 3, 0, 0, 1},
                                         {"apps", 0, 0, 0, 2}}) {
    root->set_settings_open(c.page == std::string("settings"));
    root->set_app_stores_open(c.page == std::string("stores"));
    root->set_extensions_open(c.page == std::string("extensions"));
    grid(c.apps, 4);
    stores(std::vector<StoreListRow>(std::size_t(c.stores)));
    root->set_focus_zone(0);
    root->set_rail_focus_index(c.rail);
    root->set_selected_app_index(7);
    root->set_list_focus_index(5);
    root->set_toolbar_focus_index(1);
    shell.launcher_shell_nav_right();
    EXPECT_EQ(root->focus_zone(), c.zone) << c.page << " rail " << c.rail;
    // The zone's index is brought into its list.
    if (c.zone == 4) {
      EXPECT_EQ(root->list_focus_index(), c.stores - 1);
    } else if (c.zone == 1) {
      EXPECT_EQ(root->selected_app_index(), c.apps - 1);
    } else if (c.zone == 2) {
      EXPECT_EQ(root->toolbar_focus_index(), 0);
    }
  }
}

// Each back closes the topmost thing; a busy archive holds everything below it.
TEST_F(Shell, BackClosesOneThingAtATimeInItsOrder) {
  grid(3, 4);
  root->set_archive_dialog_open(true);
  root->set_archive_busy(true);
  root->set_archive_detail(QStringLiteral("Copied"));
  root->set_error_open(true);
  root->set_confirm_open(true);
  root->set_confirm_action(QStringLiteral("uninstall"));
  root->set_confirm_package(QStringLiteral("app1"));
  root->set_app_menu_open(true);
  root->set_app_settings_open(true);
  root->set_option_page(QStringLiteral("graphics"));
  root->set_identity_open(true);
  root->set_logs_open(true);
  root->set_focus_zone(2);
  const auto state = [&] {
    return std::vector<bool>{root->archive_dialog_open(), root->error_open(), root->confirm_open(),
                             root->app_menu_open(), !root->option_page().isEmpty(), root->logs_open(),
                             root->identity_open()};
  };
  shell.launcher_shell_nav_back();
  EXPECT_EQ(state(), std::vector<bool>({true, true, true, true, true, true, true}));
  EXPECT_EQ(root->archive_detail(), "Copied");
  root->set_archive_busy(false);
  shell.launcher_shell_nav_back();
  EXPECT_EQ(state(), std::vector<bool>({false, true, true, true, true, true, true}));
  EXPECT_EQ(root->archive_detail(), "");
  shell.launcher_shell_nav_back();
  EXPECT_EQ(state(), std::vector<bool>({false, false, true, true, true, true, true}));
  shell.launcher_shell_nav_back();
  EXPECT_EQ(state(), std::vector<bool>({false, false, false, true, true, true, true}));
  EXPECT_EQ(root->confirm_action(), "uninstall");
  EXPECT_EQ(root->confirm_package(), "app1");
  shell.launcher_shell_nav_back();
  EXPECT_EQ(state(), std::vector<bool>({false, false, false, false, true, true, true}));
  shell.launcher_shell_nav_back();
  EXPECT_EQ(state(), std::vector<bool>({false, false, false, false, false, true, true}));
  EXPECT_TRUE(take_calls().empty());
  shell.launcher_shell_nav_back();
  EXPECT_EQ(take_calls(), Calls({"close_app_settings()"}));
  EXPECT_EQ(root->focus_zone(), 2);

  // The side panels, one a press: the logs panel, in front where the two meet, then the identity
  // page, each closed at once (the identity page through the callback that toggles it); a
  // further back goes on to the zones.
  root->set_app_settings_open(false);
  shell.launcher_shell_nav_back();
  EXPECT_EQ(state(), std::vector<bool>({false, false, false, false, false, false, true}));
  EXPECT_EQ(take_calls(), Calls({"close_logs()"}));
  shell.launcher_shell_nav_back();
  EXPECT_EQ(state(), std::vector<bool>({false, false, false, false, false, false, false}));
  EXPECT_EQ(take_calls(), Calls({"open_device_identity()"}));
  EXPECT_EQ(root->focus_zone(), 2);
  // The identity page's close button closes it alike; a second click before the application's
  // answer finds it closed and toggles nothing, so the page does not open again.
  root->set_identity_open(true);
  shell.close_identity_page();
  shell.close_identity_page();
  EXPECT_FALSE(root->identity_open());
  EXPECT_EQ(take_calls(), Calls({"open_device_identity()"}));

  // Then the zones, towards the rail.
  struct Case {
    int zone;
    bool settings;
    int apps;
    int after;
  };
  for (const Case& c : std::vector<Case>{
           {3, true, 3, 0}, {3, false, 3, 3}, {2, false, 3, 1}, {2, false, 0, 0}, {1, false, 3, 0}, {4, false, 3, 0},
           {0, false, 3, 0}}) {
    root->set_settings_open(c.settings);
    grid(c.apps, 4);
    root->set_focus_zone(c.zone);
    shell.launcher_shell_nav_back();
    EXPECT_EQ(root->focus_zone(), c.after) << c.zone;
  }
  EXPECT_TRUE(take_calls().empty());
}

// The opener of the confirmation writes its targets first and opens it last.
TEST_F(Shell, OptionsRowsOpenTheirSheetOrTheConfirmation) {
  root->set_app_settings_open(true);
  root->set_settings_package(QStringLiteral("org.example.game"));
  for (const auto& [row, page] : std::vector<std::pair<int, const char*>>{
           {0, "controls"}, {1, "permissions"}, {2, "identity"}, {3, "graphics"}, {4, "storage"}}) {
    root->set_option_page(QString());
    root->set_settings_focus_row(row);
    shell.launcher_shell_nav_activate();
    EXPECT_EQ(root->option_page(), page);
  }
  root->set_option_page(QString());
  for (const auto& [row, action] : std::vector<std::pair<int, const char*>>{{5, "clear_data"}, {6, "uninstall"}}) {
    root->set_confirm_open(false);
    root->set_confirm_package(QString());
    std::vector<std::string> writes;
    const auto log = [&](const char* name) { return [&writes, name] { writes.push_back(name); }; };
    const auto a = QObject::connect(root.window.get(), &LauncherWindow::confirm_package_changed, log("package"));
    const auto b = QObject::connect(root.window.get(), &LauncherWindow::confirm_action_changed, log("action"));
    const auto c = QObject::connect(root.window.get(), &LauncherWindow::confirm_open_changed, log("open"));
    root->set_settings_focus_row(row);
    shell.launcher_shell_nav_activate();
    QObject::disconnect(a);
    QObject::disconnect(b);
    QObject::disconnect(c);
    EXPECT_EQ(writes, std::vector<std::string>({"package", "action", "open"}));
    EXPECT_EQ(root->confirm_package(), "org.example.game");
    EXPECT_EQ(root->confirm_action(), action);
  }
  // With no package the two rows ask nothing.
  root->set_confirm_open(false);
  root->set_confirm_action(QString());
  root->set_settings_package(QString());
  for (const int row : {5, 6}) {
    root->set_settings_focus_row(row);
    shell.launcher_shell_nav_activate();
    EXPECT_FALSE(root->confirm_open()) << row;
    EXPECT_EQ(root->confirm_action(), "") << row;
  }
  root->set_settings_package(QStringLiteral("org.example.game"));
  // Down stops at the last row, Up at the first; other sheets take neither.
  root->set_confirm_open(false);
  for (int i = 0; i < 9; ++i) shell.launcher_shell_nav_action();
  EXPECT_EQ(root->settings_focus_row(), 6);
  for (int i = 0; i < 9; ++i) shell.shell_move_up();
  EXPECT_EQ(root->settings_focus_row(), 0);
  root->set_option_page(QStringLiteral("permissions"));
  shell.launcher_shell_nav_action();
  shell.launcher_shell_nav_activate();
  EXPECT_EQ(root->settings_focus_row(), 0);
  EXPECT_EQ(root->option_page(), "permissions");
  EXPECT_TRUE(take_calls().empty());
}

// What each handler sees: confirm_accepted first with the dialog still open, then the action
// with it closed, then the options view's close with the action cleared.
TEST_F(Shell, AcceptingTheConfirmationRunsItsStepsInOrder) {
  std::vector<std::string> seen;
  const auto snapshot = [&](const char* name) {
    return [&, name](const auto&...) {
      seen.push_back(std::string(name) + " open=" + text_of(root->confirm_open()) + " action=" +
                     text_of(root->confirm_action()));
    };
  };
  root->on_confirm_accepted(snapshot("accepted"));
  root->on_uninstall_app(snapshot("uninstall_app"));
  root->on_clear_app_data(snapshot("clear_app_data"));
  root->on_install_unsigned_package(snapshot("install_unsigned_package"));
  root->on_close_app_settings(snapshot("close_app_settings"));
  struct Case {
    const char* action;
    const char* package;
    const char* path;
    bool options_open;
    std::vector<std::string> seen;
  };
  const std::vector<Case> cases = {
      {"uninstall", "app1", "", true,
       {"accepted open=true action=uninstall", "uninstall_app open=false action=uninstall",
        "close_app_settings open=false action="}},
      {"clear_data", "app1", "", false,
       {"accepted open=true action=clear_data", "clear_app_data open=false action=clear_data"}},
      {"install_unsigned", "", "/tmp/x.esb", false,
       {"accepted open=true action=install_unsigned", "install_unsigned_package open=false action=install_unsigned"}},
      // Nothing to act on: the dialog still closes and the action clears.
      {"uninstall", "", "", true, {"accepted open=true action=uninstall", "close_app_settings open=false action="}},
      {"clear_data", "", "", false, {"accepted open=true action=clear_data"}},
      {"install_unsigned", "app1", "", false, {"accepted open=true action=install_unsigned"}},
      {"rename", "app1", "/tmp/x.esb", false, {"accepted open=true action=rename"}},
  };
  for (const Case& c : cases) {
    seen.clear();
    root->set_app_settings_open(c.options_open);
    root->set_confirm_package(QString::fromLatin1(c.package));
    root->set_confirm_path(QString::fromLatin1(c.path));
    root->set_confirm_action(QString::fromLatin1(c.action));
    root->set_confirm_open(true);
    // Return accepts while the dialog is open, whatever the zone.
    EXPECT_TRUE(press(ShellKey::enter));
    EXPECT_EQ(seen, c.seen) << c.action << " " << c.package;
    EXPECT_FALSE(root->confirm_open());
    EXPECT_EQ(root->confirm_action(), "");
  }
  seen.clear();
  shell.launcher_shell_confirm_accept();
  EXPECT_TRUE(seen.empty());
}

// A held Return or Space repeats: the repeats answer no modal, they still act elsewhere.
TEST_F(Shell, RepeatedReturnAndSpaceLeaveTheDialogsAlone) {
  grid(3, 4);
  root->set_focus_zone(1);
  root->set_confirm_package(QStringLiteral("app1"));
  root->set_confirm_action(QStringLiteral("uninstall"));
  root->set_confirm_open(true);
  EXPECT_TRUE(press(ShellKey::enter, true));
  EXPECT_TRUE(press(ShellKey::space, true));
  EXPECT_TRUE(root->confirm_open());
  root->set_confirm_open(false);
  root->set_archive_dialog_open(true);
  root->set_archive_path(QStringLiteral("/tmp/a.zip"));
  EXPECT_TRUE(press(ShellKey::enter, true));
  EXPECT_TRUE(press(ShellKey::space, true));
  EXPECT_TRUE(take_calls().empty());
  root->set_archive_dialog_open(false);
  root->set_error_open(true);
  EXPECT_TRUE(press(ShellKey::enter, true));
  EXPECT_TRUE(press(ShellKey::space, true));
  EXPECT_TRUE(root->error_open());
  EXPECT_TRUE(take_calls().empty());
  root->set_error_open(false);
  EXPECT_TRUE(press(ShellKey::enter, true));
  EXPECT_EQ(take_calls(), Calls({"launch_app(app0)"}));
}

// X11 repeats a held key as a release and a press at one time, which Qt flags only when it sees
// both together: by the events' own times, a press at its key's release time (or a millisecond
// on) is a repeat, however late either is handled; a press a few milliseconds on is the user's.
TEST_F(Shell, APressAtItsKeysReleaseTimeAnswersNoDialog) {
  grid(3, 4);
  root->set_confirm_package(QStringLiteral("app1"));
  root->set_confirm_action(QStringLiteral("uninstall"));
  root->set_confirm_open(true);
  for (ShellKey key : {ShellKey::enter, ShellKey::space}) {
    shell.key_released(key, false, 5000);
    EXPECT_TRUE(shell.key_pressed(key, false, 5000));
    shell.key_released(key, false, 5010);
    EXPECT_TRUE(shell.key_pressed(key, false, 5011));
  }
  EXPECT_TRUE(root->confirm_open());
  EXPECT_TRUE(take_calls().empty());
  shell.key_released(ShellKey::enter, false, 5040);
  EXPECT_TRUE(shell.key_pressed(ShellKey::enter, false, 5044));
  EXPECT_FALSE(root->confirm_open());
  EXPECT_EQ(take_calls(), Calls({"confirm_accepted()", "uninstall_app(app1)"}));
}

// Before any item sees a key, the window's events pass the shell's filter: once a modal has
// opened or closed while a key was down, that key's repeats are dropped, however they come (Qt's
// flag, a press of a key still down, a press at its release time); a fresh press goes on, and so
// do its repeats while that modal stays. A key held when the window lost the keyboard is pressed
// afresh when it comes back.
TEST_F(Shell, AKeyHeldFromBeforeAModalRepeatsIntoNothing) {
  QObject target;
  QQuickItem picker;
  // True: the event is dropped.
  const auto event = [&](QEvent::Type type, int key, std::uint64_t time, bool repeat = false) {
    QKeyEvent e(type, key, Qt::NoModifier, QString(), repeat);
    e.setTimestamp(time);
    return shell.eventFilter(&target, &e);
  };
  const std::vector<std::pair<const char*, std::function<void(bool)>>> modals = {
      {"app menu", [&](bool on) { root->set_app_menu_open(on); }},
      {"confirmation", [&](bool on) { root->set_confirm_open(on); }},
      {"error dialog", [&](bool on) { root->set_error_open(on); }},
      {"archive dialog", [&](bool on) { root->set_archive_dialog_open(on); }},
      {"file picker", [&](bool on) { launcher_window_hold_keys(*root.window, on ? &picker : nullptr); }},
  };
  std::uint64_t t = 1000;
  for (const auto& [name, open] : modals) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(event(QEvent::KeyPress, Qt::Key_Return, t += 10));
    EXPECT_FALSE(event(QEvent::KeyPress, Qt::Key_Return, t += 40, true));
    open(true);
    EXPECT_TRUE(event(QEvent::KeyPress, Qt::Key_Return, t += 40, true));
    EXPECT_TRUE(event(QEvent::KeyPress, Qt::Key_Return, t += 40));
    EXPECT_FALSE(event(QEvent::KeyRelease, Qt::Key_Return, t += 40));
    EXPECT_TRUE(event(QEvent::KeyPress, Qt::Key_Return, t));
    EXPECT_FALSE(event(QEvent::KeyRelease, Qt::Key_Return, t += 20));
    EXPECT_TRUE(event(QEvent::KeyPress, Qt::Key_Return, t + 1));
    EXPECT_FALSE(event(QEvent::KeyRelease, Qt::Key_Return, t += 20));
    EXPECT_FALSE(event(QEvent::KeyPress, Qt::Key_Return, t += 5));
    EXPECT_FALSE(event(QEvent::KeyPress, Qt::Key_Return, t += 40, true));
    open(false);
    EXPECT_TRUE(event(QEvent::KeyPress, Qt::Key_Return, t += 40, true));
    EXPECT_FALSE(event(QEvent::KeyRelease, Qt::Key_Return, t += 20));
  }
  EXPECT_FALSE(event(QEvent::KeyPress, Qt::Key_Down, t += 10));
  root->set_error_open(true);
  QFocusEvent out(QEvent::FocusOut);
  EXPECT_FALSE(shell.eventFilter(&target, &out));
  EXPECT_FALSE(event(QEvent::KeyPress, Qt::Key_Down, t += 500));
  root->set_error_open(false);
}

// Return opens a finished archive's folder and Space copies its path; a failed one (an error, or
// no path) retries on Return and takes no Space; a running one takes neither.
TEST_F(Shell, TheArchiveDialogActsOnlyOnAFinishedArchive) {
  struct Case {
    bool busy;
    const char* error;
    const char* path;
    Calls enter, space;
  };
  const std::vector<Case> cases = {
      {false, "", "/tmp/a.zip", {"open_archive_directory(/tmp/a.zip)"}, {"copy_archive_path(/tmp/a.zip)"}},
      {false, "disk full", "/tmp/a.zip", {"create_diagnostic_archive()"}, {}},
      {false, "", "", {"create_diagnostic_archive()"}, {}},
      {true, "", "/tmp/a.zip", {}, {}},
      {true, "disk full", "", {}, {}},
  };
  for (const Case& c : cases) {
    root->set_archive_busy(c.busy);
    root->set_archive_error(QString::fromLatin1(c.error));
    root->set_archive_path(QString::fromLatin1(c.path));
    root->set_archive_dialog_open(true);
    EXPECT_TRUE(press(ShellKey::enter));
    EXPECT_EQ(take_calls(), c.enter) << c.busy << " " << c.error << " " << c.path;
    EXPECT_TRUE(press(ShellKey::space));
    EXPECT_EQ(take_calls(), c.space) << c.busy << " " << c.error << " " << c.path;
    EXPECT_TRUE(root->archive_dialog_open());
  }
}

TEST_F(Shell, ReturnActsOnTheFocusedThing) {
  struct Rail {
    bool diagnostics;
    int index;
    std::string call;
  };
  for (const Rail& c : std::vector<Rail>{{false, 0, "show_apps()"},
                                         {false, 1, "show_app_stores()"},
                                         {false, 2, "show_extensions()"},
                                         {false, 3, "show_settings()"},
                                         {false, 4, "report_problem()"},
                                         {false, 5, "quit_launcher()"},
                                         {false, 6, ""},
                                         {true, 4, "copy_bundle_path()"},
                                         {true, 5, "create_diagnostic_archive()"},
                                         {true, 6, "report_problem()"},
                                         {true, 7, "quit_launcher()"},
                                         {true, -1, ""}}) {
    root->set_show_diagnostic_actions(c.diagnostics);
    root->set_rail_focus_index(c.index);
    shell.launcher_shell_nav_activate();
    EXPECT_EQ(take_calls(), c.call.empty() ? Calls{} : Calls{c.call}) << c.diagnostics << " " << c.index;
  }

  grid(3, 4);
  root->set_focus_zone(1);
  root->set_selected_app_index(2);
  shell.launcher_shell_nav_activate();
  shell.launcher_shell_nav_secondary();
  root->set_selected_app_index(3);
  shell.launcher_shell_nav_activate();
  shell.launcher_shell_nav_secondary();
  EXPECT_EQ(take_calls(), Calls({"launch_app(app2)", "open_app_settings(app2)"}));

  root->set_focus_zone(2);
  root->set_toolbar_focus_index(1);
  shell.launcher_shell_nav_activate();
  EXPECT_EQ(take_calls(), Calls({"install_from_files()"}));
  root->set_toolbar_focus_index(0);
  root->set_search_focus_request(INT_MAX - 1);
  shell.launcher_shell_nav_activate();
  shell.launcher_shell_nav_activate();
  EXPECT_EQ(root->search_focus_request(), INT_MAX);

  // A store row: open when installed, nothing while it installs, else install.
  root->set_app_stores_open(true);
  stores({{.store_id = "aurora", .installed = true}, {.store_id = "fdroid", .installing = true}, {.store_id = "neo"}});
  root->set_focus_zone(4);
  for (int k : {0, 1, 2, 3}) {
    root->set_list_focus_index(k);
    shell.launcher_shell_nav_activate();
  }
  EXPECT_EQ(take_calls(), Calls({"open_app_store(aurora)", "install_app_store(neo)"}));

  // A diagnostics switch turns over only once its value is known and nothing is under way.
  root->set_app_stores_open(false);
  root->set_settings_open(true);
  root->set_focus_zone(3);
  root->set_settings_list_focus_index(0);
  shell.launcher_shell_nav_activate();
  root->set_audio_diagnostics_loaded(true);
  root->set_audio_diagnostics_enabled(true);
  shell.launcher_shell_nav_activate();
  root->set_audio_diagnostics_saving(true);
  shell.launcher_shell_nav_activate();
  root->set_settings_list_focus_index(1);
  root->set_graphics_diagnostics_loaded(true);
  shell.launcher_shell_nav_activate();
  root->set_graphics_diagnostics_loading(true);
  shell.launcher_shell_nav_activate();
  EXPECT_EQ(take_calls(), Calls({"set_audio_diagnostics(false)", "set_graphics_diagnostics(true)"}));

  // The error dialog: Return reports the problem, Escape only closes.
  root->set_error_open(true);
  shell.launcher_shell_nav_activate();
  EXPECT_FALSE(root->error_open());
  root->set_error_open(true);
  shell.launcher_shell_nav_back();
  EXPECT_FALSE(root->error_open());
  EXPECT_EQ(take_calls(), Calls({"report_problem()"}));
}

TEST_F(Shell, UpAndDownInTheSettingsAndStoresLists) {
  root->set_settings_open(true);
  root->set_focus_zone(3);
  for (int i = 0; i < 3; ++i) shell.launcher_shell_nav_action();
  EXPECT_EQ(root->settings_list_focus_index(), 1);
  for (int i = 0; i < 3; ++i) shell.shell_move_up();
  EXPECT_EQ(root->settings_list_focus_index(), 0);
  shell.launcher_shell_nav_left();
  EXPECT_EQ(root->focus_zone(), 0);

  root->set_settings_open(false);
  root->set_app_stores_open(true);
  root->set_focus_zone(4);
  for (int i = 0; i < 5; ++i) shell.launcher_shell_nav_action();
  EXPECT_EQ(root->list_focus_index(), 0);
  stores(std::vector<StoreListRow>(3));
  for (int i = 0; i < 5; ++i) shell.launcher_shell_nav_action();
  EXPECT_EQ(root->list_focus_index(), 2);
  shell.shell_move_up();
  EXPECT_EQ(root->list_focus_index(), 1);
  shell.launcher_shell_nav_left();
  EXPECT_EQ(root->focus_zone(), 0);
}

// The layers keep the arrows off the page below them.
TEST_F(Shell, KeysGoToTheSwitcherWhileItIsOpenAndNowhereDuringItsFade) {
  root->set_switcher_open(true);
  struct Case {
    ShellKey key;
    Calls calls;
  };
  for (const Case& c : std::vector<Case>{{ShellKey::left, {"switcher_move(-1)"}},
                                         {ShellKey::right, {"switcher_move(1)"}},
                                         {ShellKey::enter, {"switcher_activate()"}},
                                         {ShellKey::space, {"switcher_close_app()"}},
                                         {ShellKey::delete_key, {"switcher_close_app()"}},
                                         {ShellKey::f9, {"switcher_close_app()"}},
                                         {ShellKey::tab, {"switcher_configure()"}},
                                         {ShellKey::backtab, {"switcher_configure()"}},
                                         {ShellKey::escape, {"hide_switcher()"}},
                                         {ShellKey::up, {}},
                                         {ShellKey::down, {}},
                                         {ShellKey::other, {}}}) {
    EXPECT_TRUE(press(c.key));
    EXPECT_EQ(take_calls(), c.calls) << int(c.key);
  }
  // The held Escape that opened it does not close it.
  root->set_escape_hold_fired(true);
  EXPECT_TRUE(press(ShellKey::escape, true));
  EXPECT_TRUE(take_calls().empty());

  root->set_switcher_open(false);
  root->set_switcher_key_block(true);
  root->set_rail_focus_index(2);
  for (ShellKey key : {ShellKey::down, ShellKey::enter, ShellKey::delete_key, ShellKey::other}) EXPECT_TRUE(press(key));
  EXPECT_EQ(root->rail_focus_index(), 2);
  EXPECT_TRUE(take_calls().empty());
}

TEST_F(Shell, OnTheMainViewUnlistedKeysAreLeftToTheToolkit) {
  for (ShellKey key : {ShellKey::delete_key, ShellKey::f9, ShellKey::other}) EXPECT_FALSE(press(key));
  // Tab asks for the switcher only in the gamepad presentation; it is taken either way.
  EXPECT_TRUE(press(ShellKey::tab));
  EXPECT_TRUE(press(ShellKey::backtab));
  EXPECT_TRUE(take_calls().empty());
  root->set_desktop_mode(false);
  EXPECT_TRUE(press(ShellKey::backtab));
  EXPECT_EQ(take_calls(), Calls({"show_switcher()"}));
  EXPECT_EQ(shell_key_of(Qt::Key_Enter), ShellKey::enter);
  EXPECT_EQ(shell_key_of(Qt::Key_Return), ShellKey::enter);
  EXPECT_EQ(shell_key_of(Qt::Key_A), ShellKey::other);
}

// Escape in a field of the identity page beside the pages only leaves the field, so what was typed
// stays; the next Escape closes the page. In an option sheet it leaves the field and is the
// sheet's Back.
TEST_F(Shell, EscapeInAFieldLeavesItAndGoesBackOnlyInTheOptionsView) {
  root->set_identity_open(true);
  EXPECT_TRUE(shell.field_key_pressed(Qt::Key_Escape, false, false));
  EXPECT_TRUE(root->identity_open());
  EXPECT_TRUE(take_calls().empty());
  EXPECT_TRUE(press(ShellKey::escape));
  EXPECT_FALSE(root->identity_open());
  EXPECT_EQ(take_calls(), Calls({"open_device_identity()"}));

  root->set_app_settings_open(true);
  root->set_option_page(QStringLiteral("identity"));
  EXPECT_TRUE(shell.field_key_pressed(Qt::Key_Escape, false, false));
  EXPECT_EQ(root->option_page(), "");
  EXPECT_TRUE(take_calls().empty());
}

// The log text, which a click gives the keys, keeps them but for Escape, which is the shell's
// back: it closes the logs panel.
TEST_F(Shell, EscapeInTheLogTextGoesBack) {
  root->set_logs_open(true);
  EXPECT_FALSE(shell.view_key_pressed(Qt::Key_C, false));
  EXPECT_FALSE(shell.view_key_pressed(Qt::Key_Down, false));
  EXPECT_TRUE(shell.view_key_pressed(Qt::Key_Escape, false));
  EXPECT_FALSE(root->logs_open());
  EXPECT_EQ(take_calls(), Calls({"close_logs()"}));
}

TEST_F(Shell, EscapeGoesBackAtOnceOnTheDesktopAndOnReleaseOrHoldOtherwise) {
  grid(3, 4);
  root->set_focus_zone(1);
  EXPECT_TRUE(press(ShellKey::escape));
  EXPECT_EQ(root->focus_zone(), 0);
  EXPECT_FALSE(root->escape_held());

  root->set_desktop_mode(false);
  root->set_focus_zone(1);
  press(ShellKey::escape);
  EXPECT_TRUE(root->escape_held());
  EXPECT_EQ(root->focus_zone(), 1);
  // Repeats neither arm nor go back, on press or release.
  EXPECT_TRUE(press(ShellKey::escape, true));
  shell.key_released(ShellKey::escape, true);
  EXPECT_EQ(root->focus_zone(), 1);
  shell.key_released(ShellKey::escape, false);
  EXPECT_FALSE(root->escape_held());
  EXPECT_EQ(root->focus_zone(), 0);

  // Held: the hold's tick asks for the switcher, and the release is swallowed.
  root->set_focus_zone(1);
  press(ShellKey::escape);
  root->switcher_hold_tick();
  EXPECT_EQ(take_calls(), Calls({"show_switcher()"}));
  EXPECT_TRUE(root->escape_hold_fired());
  shell.key_released(ShellKey::escape, false);
  EXPECT_FALSE(root->escape_hold_fired());
  EXPECT_EQ(root->focus_zone(), 1);

  // With something open the press goes back at once, the error dialog included.
  for (auto open : {&LauncherWindow::set_error_open, &LauncherWindow::set_app_menu_open}) {
    (root.window.get()->*open)(true);
    press(ShellKey::escape);
    EXPECT_FALSE(root->escape_held());
    EXPECT_FALSE(root->error_open() || root->app_menu_open());
  }
  EXPECT_TRUE(take_calls().empty());
}

// The controls sheet's focus as the sheet binds it, to the root's rows: two profiles (n = 3),
// the editor from 7, binding rows at 12 and 13, the JSON switch at 14 and the trailing pair 15
// and 16.
struct ControlsSheetKeys : Shell {
  std::unique_ptr<QObject> made;
  ControlsFocus* focus = nullptr;
  void SetUp() override {
    Shell::SetUp();
    made = testing::make_qml(*root.window, R"(
        import QtQml
        import Korvo.Launcher
        ControlsFocus {
            profiles: LauncherWindow.controls_profile_rows
            bindings: LauncherWindow.controls_binding_rows
            editor_available: true
            json_mode: true
        })");
    focus = qobject_cast<ControlsFocus*>(made.get());
    ASSERT_NE(focus, nullptr);
    root->set_controls_profile_rows(std::vector<ControlsProfileRow>(2));
    root->set_controls_binding_rows({{.secondary_label = "Remove"}, {}});
    root->set_app_settings_open(true);
    root->set_option_page(QStringLiteral("controls"));
    root->set_loaded_settings_package(QStringLiteral("org.example.game"));
  }
  // From position `from` with the row action as given: the position and the row action after.
  std::pair<int, bool> after(ShellKey key, int from, bool row_action) {
    focus->set_focus_index(from);
    focus->set_row_action_focused(row_action);
    EXPECT_TRUE(press(key));
    return {focus->focus_index(), focus->row_action_focused()};
  }
};

TEST_F(ControlsSheetKeys, ArrowsFollowTheSheetsPositions) {
  ASSERT_EQ(focus->editor_focus_start(), 7);
  ASSERT_EQ(focus->focus_count(), 17);
  // Nothing moves until the focus is handed to the shell.
  focus->set_focus_index(3);
  press(ShellKey::down);
  EXPECT_EQ(focus->focus_index(), 3);
  shell.set_controls_focus(focus);

  struct Case {
    ShellKey key;
    int from;
    bool action;
    std::pair<int, bool> to;
  };
  for (const Case& c : std::vector<Case>{
           {ShellKey::down, 3, true, {5, false}},  // the upper pair to the lower one
           {ShellKey::down, 4, false, {6, false}},
           {ShellKey::down, 5, false, {7, false}},  // the lower pair into the editor
           {ShellKey::down, 6, false, {7, false}},
           {ShellKey::down, 0, false, {1, false}},
           {ShellKey::down, 16, false, {16, false}},  // the last position stays
           {ShellKey::right, 3, false, {4, false}},
           {ShellKey::right, 5, false, {6, false}},
           {ShellKey::left, 6, false, {5, false}},
           {ShellKey::left, 4, false, {3, false}},
           {ShellKey::right, 12, false, {12, true}},  // a binding row with a second action
           {ShellKey::left, 12, true, {12, false}},
           {ShellKey::right, 13, false, {13, false}},  // one without
           {ShellKey::right, 15, false, {16, false}},  // the trailing pair
           {ShellKey::left, 16, false, {15, false}},
           {ShellKey::right, 16, false, {16, false}},
           {ShellKey::up, 5, true, {3, false}},  // the lower pair to the upper one
           {ShellKey::up, 6, false, {4, false}},
           {ShellKey::up, 4, false, {2, false}},  // the upper pair to the last profile
           {ShellKey::up, 3, false, {2, false}},
           {ShellKey::up, 0, false, {0, false}},
           {ShellKey::up, 7, false, {6, false}}}) {
    EXPECT_EQ(after(c.key, c.from, c.action), c.to) << int(c.key) << " from " << c.from;
  }
  focus->set_json_mode(false);
  EXPECT_EQ(after(ShellKey::right, 15, false).first, 15);
  focus->set_editor_available(false);
  EXPECT_EQ(after(ShellKey::down, 5, false).first, 5);
  root->set_controls_binding_rows({});
  EXPECT_EQ(after(ShellKey::right, 12, false), std::pair(12, false));
  EXPECT_TRUE(take_calls().empty());

  // Return confirms the focused position for the loaded app.
  focus->set_focus_index(0);
  press(ShellKey::enter);
  EXPECT_EQ(take_calls(), Calls({"clear_app_input_profile(org.example.game)"}));
  // Back leaves the sheet for the options list.
  press(ShellKey::escape);
  EXPECT_EQ(root->option_page(), "");
  EXPECT_TRUE(take_calls().empty());
}

// A modal (a dialog or the app menu) takes every key while it is open: over the grid, the
// options list or the controls sheet, the arrows, Tab and the keys no one names move nothing
// behind it and open no switcher under it, in either presentation. Escape, its own, closes it.
TEST_F(ControlsSheetKeys, AModalTakesEveryKeyButItsOwnOverWhateverItCovers) {
  shell.set_controls_focus(focus);
  grid(10, 4);
  using Set = void (LauncherWindow::*)(bool);
  const std::vector<std::pair<const char*, Set>> modals = {{"app menu", &LauncherWindow::set_app_menu_open},
                                                           {"confirmation", &LauncherWindow::set_confirm_open},
                                                           {"archive dialog", &LauncherWindow::set_archive_dialog_open},
                                                           {"error", &LauncherWindow::set_error_open}};
  // What is behind: the page's grid, the options list on row 2, or the controls sheet on the
  // upper pair's first and second starting point.
  struct Behind {
    const char* name;
    bool options;
    const char* page;
    int focus_index;
  };
  const Behind places[] = {{"grid", false, "", 0}, {"options list", true, "", 0},
                           {"controls sheet", true, "controls", 3}, {"controls sheet", true, "controls", 4}};
  // Everything the shell can see of the places.
  const auto seen = [&] {
    return std::tuple(root->focus_zone(), root->selected_app_index(), root->settings_focus_row(), focus->focus_index(),
                      focus->row_action_focused(), root->switcher_open(), root->app_settings_open(),
                      root->option_page().toStdString());
  };
  for (bool desktop : {true, false})
    for (const auto& [name, open] : modals)
      for (const Behind& behind : places) {
        SCOPED_TRACE(std::string(name) + " over the " + behind.name + " at " + std::to_string(behind.focus_index) +
                     (desktop ? ", desktop" : ", gamepad"));
        root->set_desktop_mode(desktop);
        root->set_focus_zone(1);
        root->set_selected_app_index(5);
        root->set_app_settings_open(behind.options);
        root->set_option_page(QString::fromLatin1(behind.page));
        root->set_settings_focus_row(2);
        focus->set_focus_index(behind.focus_index);
        focus->set_row_action_focused(false);
        (root.window.get()->*open)(true);
        const auto before = seen();
        for (ShellKey key : {ShellKey::down, ShellKey::up, ShellKey::left, ShellKey::right, ShellKey::tab,
                             ShellKey::backtab, ShellKey::delete_key, ShellKey::f9, ShellKey::other}) {
          EXPECT_TRUE(press(key)) << int(key);
          EXPECT_EQ(seen(), before) << int(key);
        }
        EXPECT_EQ(take_calls(), Calls{});
        press(ShellKey::escape);
        EXPECT_FALSE(root->app_menu_open() || root->confirm_open() || root->archive_dialog_open() || root->error_open());
        EXPECT_EQ(seen(), before);
        take_calls();
      }
}

TEST_F(ControlsSheetKeys, WithoutTheSheetsFocusTheKeysMoveNothing) {
  // The window's own sheet registered its focus: taken away, as a sheet that goes leaves it.
  shell.set_controls_focus(nullptr);
  for (ShellKey key : {ShellKey::down, ShellKey::up, ShellKey::left, ShellKey::right, ShellKey::enter})
    EXPECT_TRUE(press(key));
  EXPECT_TRUE(take_calls().empty());
  // A focus that goes away is no focus.
  shell.set_controls_focus(focus);
  made.reset();
  EXPECT_EQ(shell.controls_focus(), nullptr);
  EXPECT_TRUE(press(ShellKey::down));
  EXPECT_TRUE(press(ShellKey::enter));
  EXPECT_EQ(root->option_page(), "controls");
  EXPECT_TRUE(take_calls().empty());
}

}  // namespace
}  // namespace korvo::launcher
