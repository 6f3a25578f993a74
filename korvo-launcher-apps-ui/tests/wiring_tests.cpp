/*
 * Checks that the window's callbacks are wired as the UI contract says and that the handlers
 * behave once wired. The contract file is the reference: one case compares it with the wiring
 * table, another raises its callbacks through QML and records which handler was entered. The
 * remaining cases look at ownership and timing: closures share the state but not the window, some
 * window properties change on a later turn of the event loop, and a slow daemon is waited for on a
 * worker.
 */
#include <gtest/gtest.h>

#include <map>

#include "contract.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "qml_probe.hpp"
#include "test_app.hpp"
#include "ui_callbacks.hpp"

namespace korvo::launcher {
namespace {

using testing::one_turn;

TEST(Wiring, TheTableFollowsTheContractsWiringOrder) {
  const auto contract = testing::read_contract();
  ASSERT_TRUE(contract) << "cannot read the UI contract " << testing::contract_path();
  std::map<int, std::pair<std::string, std::string>> expected;
  // The map sorts the rows by their wiring order, whatever order the contract lists them in. Two
  // callbacks with the same order would overwrite each other and show up as a count below 71.
  for (const auto& c : contract->callbacks)
    if (c.wiring_order) expected[*c.wiring_order] = {c.name, *c.handler};
  std::vector<std::pair<std::string, std::string>> contract_rows, table_rows;
  for (const auto& [order, row] : expected) contract_rows.push_back(row);
// The table is a macro that applies its argument to each row; this one turns the callback and
// handler names into strings, so the comparison needs no second list kept by hand.
#define KORVO_ROW(group, callback, handler, capture) table_rows.push_back({#callback, #handler});
  KORVO_UI_WIRING(KORVO_ROW)
#undef KORVO_ROW
  EXPECT_EQ(contract_rows.size(), 71u);
  EXPECT_EQ(table_rows, contract_rows);
}

TEST(Wiring, EveryWiredCallbackReachesItsNamedHandler) {
  TestRoot root;
  testing::QmlProbe qml(*root.window);
  auto state = std::make_shared<LauncherAppState>();
  wire_ui_callbacks(*root.window, state);
  std::vector<std::pair<std::string, std::string>> entered;
  // The observer notes each handler as it is entered, so the case does not depend on what the
  // handler goes on to do.
  observe_ui_handlers([&](std::string_view callback, std::string_view handler) {
    entered.emplace_back(callback, handler);
  });
  // Nothing answers on the empty socket path: the workers that start fail at once.
  ::testing::internal::CaptureStderr();
  std::size_t wired = 0;
  const auto contract = testing::read_contract();
  ASSERT_TRUE(contract) << "cannot read the UI contract " << testing::contract_path();
  for (const auto& c : contract->callbacks) {
    // The ticks are the root's own (the hold tick invokes show_switcher).
    if (LauncherWindow::callback_kind(c.name) == CallbackKind::tick) continue;
    // Emptied before each call, so that the record belongs to this callback alone.
    entered.clear();
    qml.call(c.name, c.arguments);
    // A callback the contract gives no handler must enter none.
    if (!c.handler) {
      EXPECT_TRUE(entered.empty()) << c.name;
      continue;
    }
    ++wired;
    // Comparing the whole list also fails a callback that enters two handlers, or its own handler
    // twice.
    EXPECT_EQ(entered, (std::vector<std::pair<std::string, std::string>>{{c.name, *c.handler}})) << c.name;
  }
  ::testing::internal::GetCapturedStderr();
  // The observer refers to the local `entered`, so it has to come off before that vector goes.
  observe_ui_handlers(nullptr);
  EXPECT_EQ(wired, 71u);
  // The root still handles its ticks itself.
  EXPECT_TRUE(root->switcher_hold_tick_has_handler());
}

TEST(Wiring, TheClosuresHoldTheStateButNeverTheWindow) {
  TestRoot root;
  auto state = std::make_shared<LauncherAppState>();
  wire_ui_callbacks(*root.window, state);
  // One count is the local pointer, the other 66 are the copies held by the wired closures. The
  // number has to change with a handler that starts or stops holding the state.
  EXPECT_EQ(state.use_count(), 1 + 66);
  const WeakWindow weak = root.weak;
  // The closures go with the window and give back their shares of the state. A closure owning the
  // window would form a cycle, and the weak handle would still upgrade.
  root.window.reset();
  EXPECT_EQ(state.use_count(), 1);
  EXPECT_EQ(weak.upgrade(), nullptr);
}

// The four handlers that hold only the window's weak handle need no state to act.
TEST(Wiring, TheWeakOnlyHandlersActOnTheWindowAlone) {
  TestRoot root;
  ui_cb_select_app_settings_page(root.weak, 1);
  EXPECT_EQ(root->permissions_tab(), 0);  // written on a later turn
  one_turn();
  EXPECT_EQ(root->permissions_tab(), 1);
  root->set_switcher_open(true);
  // Unlike the page selection above, this takes effect within the call, with no turn in between.
  ui_cb_hide_switcher(root.weak);
  EXPECT_FALSE(root->switcher_open());
  ui_cb_open_archive_directory(root.weak, QStringLiteral("/tmp/a.zip"));
  ui_cb_copy_archive_path(root.weak, QStringLiteral("/tmp/a.zip"));
  // With the window gone the handlers must return quietly; the turn at the end gives any write
  // they queued the chance to run too.
  root.window.reset();
  ui_cb_hide_switcher(root.weak);
  ui_cb_select_app_settings_page(root.weak, 0);
  one_turn();
}

TEST(Wiring, ClosingHandlersClearTheStateThenTheWindow) {
  TestRoot root;
  auto state = std::make_shared<LauncherAppState>();
  wire_ui_callbacks(*root.window, state);
  state->app_stores_page_open.set(true);
  state->settings_page_open.set(true);
  state->logs_view_open.set(true);
  state->selected_app.set("org.example.game");
  root->set_app_stores_open(true);
  root->set_settings_open(true);
  root->set_logs_open(true);
  root->set_app_settings_open(true);
  root->set_settings_package(QStringLiteral("org.example.game"));
  root->set_loaded_settings_package(QStringLiteral("org.example.game"));

  root->show_apps();
  root->close_logs();
  root->close_app_settings();
  // Checked before the loop turns: the state has to be clear as soon as the callbacks return,
  // while the window's properties follow on the next turn.
  EXPECT_FALSE(read_flag(state->app_stores_page_open) || read_flag(state->settings_page_open) ||
               read_flag(state->logs_view_open));
  EXPECT_EQ(state->selected_app.read(), std::nullopt);
  one_turn();
  EXPECT_FALSE(root->app_stores_open() || root->settings_open() || root->logs_open() || root->app_settings_open());
  EXPECT_EQ(root->settings_package(), "");
  // The package of the last requested settings stays for late results.
  EXPECT_EQ(root->loaded_settings_package(), "org.example.game");
}

// Quit sends Shutdown from a worker: the UI thread goes on while the daemon takes its time.
TEST(Wiring, QuitWaitsForTheDaemonOnAWorker) {
  korvo::testing::TempDir scratch;
  auto daemon = korvo::testing::TestDaemon::start(scratch / "run");
  ASSERT_TRUE(daemon);
  TestRoot root;
  auto state = std::make_shared<LauncherAppState>();
  state->admin_socket_path = (*daemon)->socket_path(korvo::testing::DaemonSocket::Admin);
  wire_ui_callbacks(*root.window, state);
  (*daemon)->script(korvo::testing::DaemonSocket::Admin, "Shutdown", korvo::testing::reply::Silence{});
  // Counted before quitting, so that the checks below look only at requests sent from then on.
  const std::size_t before = (*daemon)->requests().size();
  root->quit_launcher();
  // The daemon stays silent, so reaching this line at all shows that quit_launcher did not wait
  // for an answer.
  ASSERT_TRUE((*daemon)->wait_for_requests(before + 1));
  EXPECT_EQ((*daemon)->variants(korvo::testing::DaemonSocket::Admin, before), std::vector<std::string>{"Shutdown"});
  // The daemon goes without answering: the worker reports it through the status line.
  (*daemon)->stop();
  // The worker's report has to travel back to the UI thread, so the event loop must turn while
  // waiting.
  EXPECT_TRUE(testing::spin_until([&] { return root->app_grid_message().startsWith("Shutdown failed: "); }))
      << root->app_grid_message().toStdString();
}

}  // namespace
}  // namespace korvo::launcher
