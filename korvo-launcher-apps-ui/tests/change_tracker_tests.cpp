/*
 * Tests ChangeTracker, which compares a watched value once per event-loop turn and runs its
 * handler on a difference, and then the trackers and timers built into the launcher's root window.
 * The pattern is to write properties, let one_turn process the pending trackers, and read the
 * effects back. Writes made within the same turn merge, so a test that needs two separate changes
 * must run a turn between them. The switcher tests wait on real timers through spin_until.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include "change_tracker.hpp"
#include "korvo/support/log.hpp"
#include "launcher_window.hpp"
#include "qml_probe.hpp"
#include "test_app.hpp"

namespace korvo::launcher {
namespace {

using namespace std::chrono_literals;
using testing::one_turn;
using testing::spin_until;

// Builds an item with three independent trackers. The text tracker adds 100 to runs and the value
// tracker adds 1, so the total tells which of them ran.
std::unique_ptr<QObject> tracked(LauncherWindow& root) {
  return testing::make_qml(root, R"(
      import QtQuick
      import Korvo.Launcher
      Item {
          property int value: 0
          property string text: "a"
          property int runs: 0
          property var seen: []
          property int chain: 0
          ChangeTracker { watch: value; onChange: v => { runs++; seen.push(v) } }
          ChangeTracker { watch: text; onChange: runs += 100 }
          // Each run writes its own value again, one pass after the other.
          ChangeTracker { watch: chain; onChange: if (chain < 12) chain++ }
      })");
}

TEST(ChangeTracker, RunsOncePerTurnWithTheValueFoundThen) {
  TestRoot root;
  auto item = tracked(*root.window);
  // Both writes fall in the same turn, so the handler runs once and sees only the final 2; the 1
  // in between is never reported.
  item->setProperty("value", 1);
  item->setProperty("value", 2);
  one_turn();
  EXPECT_EQ(item->property("runs").toInt(), 1);
  EXPECT_EQ(item->property("seen").toList(), QVariantList{2});

  // A write undone before the turn, and a text of the same content: no run.
  item->setProperty("value", 3);
  item->setProperty("value", 2);
  // repeated(1) yields a string of equal content, so the write shows that content decides whether
  // there was a change.
  item->setProperty("text", QString("a").repeated(1));
  one_turn();
  EXPECT_EQ(item->property("runs").toInt(), 1);
}

// The flag starts as true, which differs from a bool's default. A tracker that compared its first
// value with a default, not with the value at creation, would run here.
TEST(ChangeTracker, TheValueAtCreationRunsNothing) {
  TestRoot root;
  auto item = testing::make_qml(*root.window, R"(
      import QtQuick
      import Korvo.Launcher
      Item {
          property bool flag: true
          property int runs: 0
          ChangeTracker { watch: flag; onChange: runs++ }
      })");
  one_turn();
  EXPECT_EQ(item->property("runs").toInt(), 0);
  item->setProperty("flag", false);
  one_turn();
  EXPECT_EQ(item->property("runs").toInt(), 1);
}

// Every pass raises chain by one. From 1, nine passes reach 10 and the limit stops the loop with a
// warning; the next turn goes on to 11 and 12, where the handler no longer writes and the chain
// ends.
TEST(ChangeTracker, AChainLongerThanNinePassesWarnsAndGoesOnNextTurn) {
  TestRoot root;
  auto item = tracked(*root.window);
  // The captured warning begins with the program name, so it has to be set before the text can be
  // compared.
  log::set_program_name("korvo-launcher-apps-ui");
  item->setProperty("chain", 1);
  ::testing::internal::CaptureStderr();
  // Called directly and not through a turn, so that exactly one round of passes runs while
  // standard error is captured.
  ChangeTracker::process_pending();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "korvo-launcher-apps-ui: WARNING: change trackers still pending after 9 passes; they go on in the next "
            "turn\n");
  EXPECT_EQ(item->property("chain").toInt(), 10);
  one_turn();
  EXPECT_EQ(item->property("chain").toInt(), 12);
}

// The root's trackers.
struct RootTrackers : ::testing::Test {
  TestRoot root;
  // A focusable item beside the root focus scope, to take the focus away from it.
  std::unique_ptr<QQuickItem> elsewhere{new QQuickItem()};
  QQuickItem* scope = nullptr;

  void SetUp() override {
    QQuickWindow* window = launcher_window_window(*root.window);
    // The first child of the content item serves as the root focus scope. The extra item is added
    // beside it, as a focus scope of its own, so that focusing it really takes the focus from the
    // first.
    scope = window->contentItem()->childItems().first();
    elsewhere->setParentItem(window->contentItem());
    elsewhere->setFlag(QQuickItem::ItemIsFocusScope);
  }
  // Checks that the focus has left the scope; without that, a later check that the focus is back
  // would prove nothing.
  void take_focus() {
    elsewhere->forceActiveFocus();
    ASSERT_FALSE(scope->hasFocus());
  }
};

// An index past the end goes back to 0, not to the last row: 5 with no rows and 2 with one row
// both become 0. With three rows, 2 is still valid and -1 is left alone.
TEST_F(RootTrackers, TheSelectionFollowsAShrinkingGrid) {
  root->set_selected_app_index(5);
  root->set_app_grid_rows({});
  one_turn();
  EXPECT_EQ(root->selected_app_index(), 0);
  for (int index : {2, -1}) {
    root->set_selected_app_index(index);
    root->set_app_grid_rows({{.name = "a"}, {.name = "b"}, {.name = "c"}});
    one_turn();
    EXPECT_EQ(root->selected_app_index(), index);
  }
  root->set_selected_app_index(2);
  root->set_app_grid_rows({{.name = "a"}});
  one_turn();
  EXPECT_EQ(root->selected_app_index(), 0);
}

TEST_F(RootTrackers, ClosingASheetDialogOrMenuReturnsTheFocus) {
  root->set_option_page(QStringLiteral("controls"));
  one_turn();
  take_focus();
  // Changing from one sheet to another is not a closing, so the focus stays where it is. It
  // returns only when the page name becomes empty.
  root->set_option_page(QStringLiteral("graphics"));
  one_turn();
  EXPECT_FALSE(scope->hasFocus());
  root->set_option_page(QString());
  one_turn();
  EXPECT_TRUE(scope->hasFocus());

  using Flag = void (LauncherWindow::*)(bool);
  // The same steps run for each flag through a pointer to its setter. The turn after opening is
  // needed: opened and closed within one turn, the flag would show no change and the tracker would
  // not run.
  for (Flag set : {&LauncherWindow::set_confirm_open, &LauncherWindow::set_app_menu_open,
                   &LauncherWindow::set_error_open}) {
    (root.window.get()->*set)(true);
    one_turn();
    take_focus();
    (root.window.get()->*set)(false);
    one_turn();
    EXPECT_TRUE(scope->hasFocus());
  }
}

// The row is reset when the view opens, so a stale row never greets the user. Closing the view
// also clears the open sheet and brings the focus back, all within one turn.
TEST_F(RootTrackers, TheOptionsViewResetsItsRowOnOpeningAndItsSheetOnClosing) {
  root->set_settings_focus_row(4);
  root->set_app_settings_open(true);
  one_turn();
  EXPECT_EQ(root->settings_focus_row(), 0);
  root->set_option_page(QStringLiteral("identity"));
  one_turn();
  take_focus();
  root->set_app_settings_open(false);
  one_turn();
  EXPECT_EQ(root->option_page(), "");
  EXPECT_TRUE(scope->hasFocus());
}

TEST_F(RootTrackers, ClosingTheStoresPageMovesOnlyItsOwnListFocus) {
  // Zone 4 is given up for 0 when the page closes; zone 3 must survive, since the focus was not in
  // the page's own list.
  for (const auto& [zone, after] : {std::pair{4, 0}, std::pair{3, 3}}) {
    root->set_app_stores_open(true);
    one_turn();
    root->set_focus_zone(zone);
    root->set_app_stores_open(false);
    one_turn();
    EXPECT_EQ(root->focus_zone(), after) << zone;
  }
}

// The switcher's timers run on the root's event loop; the test waits for them with bounds.
struct SwitcherTimers : RootTrackers {
  void SetUp() override {
    RootTrackers::SetUp();
    root->set_desktop_mode(false);
  }
  // The state after a finished fade: nothing drawn, no keys blocked, and no entrance left marked
  // as done.
  bool all_clear() const {
    return !root->switcher_visible() && !root->switcher_key_block() && !root->switcher_entered();
  }
};

TEST_F(SwitcherTimers, ClosingBeforeTheEntranceFadesOutAndClearsEverything) {
  root->set_switcher_open(true);
  one_turn();
  EXPECT_TRUE(root->switcher_visible());
  root->set_switcher_open(false);
  // The clock starts before the turn that starts the exit timer, so the measured time cannot come
  // out shorter than the fade. Only a lower bound is checked, because a busy machine may take
  // longer.
  QElapsedTimer fade;
  fade.start();
  one_turn();
  EXPECT_TRUE(root->switcher_key_block());
  EXPECT_TRUE(root->switcher_visible());
  EXPECT_TRUE(root->switcher_exit_timer()->counting());
  EXPECT_FALSE(root->switcher_enter_timer()->counting());
  ASSERT_TRUE(spin_until([&] { return all_clear(); }));
  EXPECT_GE(fade.elapsed(), 200);
  // The timers follow their conditions from the change trackers, one turn after the tick.
  one_turn();
  EXPECT_FALSE(root->switcher_exit_timer()->counting());
}

// Reopening must drop the key block and the entered mark at once and start the enter timer again,
// so that the running fade cannot hide a switcher that is open.
TEST_F(SwitcherTimers, ReopeningDuringTheFadeEntersAgain) {
  root->set_switcher_open(true);
  ASSERT_TRUE(spin_until([&] { return root->switcher_entered(); }));
  root->set_switcher_open(false);
  one_turn();
  ASSERT_TRUE(root->switcher_key_block());
  root->set_switcher_open(true);
  one_turn();
  EXPECT_FALSE(root->switcher_key_block());
  EXPECT_FALSE(root->switcher_entered());
  EXPECT_TRUE(root->switcher_enter_timer()->counting());
  ASSERT_TRUE(spin_until([&] { return root->switcher_entered(); }));
  EXPECT_TRUE(root->switcher_visible());
}

TEST_F(SwitcherTimers, HoldingEscapeOpensTheSwitcherOnceOutsideDesktopMode) {
  int shown = 0;
  root->on_show_switcher([&] { ++shown; });
  QElapsedTimer hold;
  hold.start();
  root->set_escape_held(true);
  ASSERT_TRUE(spin_until([&] { return root->escape_hold_fired(); }));
  // The hold interval is 300, as the interval test below reads it. The lower bound of 250 leaves
  // room for timer rounding while still ruling out an immediate firing.
  EXPECT_GE(hold.elapsed(), 250);
  EXPECT_FALSE(root->escape_held());
  one_turn();
  EXPECT_FALSE(root->hold_to_switch_timer()->counting());
  EXPECT_EQ(shown, 1);

  // In desktop mode the hold timer never starts.
  root->set_escape_hold_fired(false);
  root->set_desktop_mode(true);
  root->set_escape_held(true);
  one_turn();
  EXPECT_FALSE(root->hold_to_switch_timer()->running());
  EXPECT_FALSE(root->hold_to_switch_timer()->counting());
}

TEST_F(SwitcherTimers, AnIntervalChangeRestartsARunningTimerOnce) {
  root->set_escape_held(true);
  one_turn();
  ASSERT_TRUE(root->hold_to_switch_timer()->counting());
  EXPECT_EQ(root->hold_to_switch_timer()->interval(), 300);
  // The new interval is set while the timer is counting. After one turn it must still be counting,
  // now towards 5000 ms and not the 300 it began with.
  root->hold_to_switch_timer()->set_interval(5000);
  one_turn();
  EXPECT_TRUE(root->hold_to_switch_timer()->counting());
  EXPECT_EQ(root->hold_to_switch_timer()->counted(), 5000ms);
}

}  // namespace
}  // namespace korvo::launcher
