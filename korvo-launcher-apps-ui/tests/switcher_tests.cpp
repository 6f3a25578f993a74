// The running-app switcher's handlers on a real root window (offscreen), wired as the launcher
// wires them, so launching and stopping reach the tests' daemon.
#include <gtest/gtest.h>

#include <future>

#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "icon_store.hpp"
#include "qml_probe.hpp"
#include "wired_root.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
using testing::spin_until;

p::AppSummary installed(std::string package, std::optional<std::string> label, std::optional<std::string> icon = {}) {
  return {.details = {{.package_name = std::move(package), .label = std::move(label), .icon_path = std::move(icon)}}};
}

p::RunningAppSummary running(std::string package) { return {.package_name = std::move(package)}; }

class Switcher : public testing::WiredRoot {
 protected:
  void SetUp() override {
    WiredRoot::SetUp();
    from_ = daemon_->requests().size();
    holders_ = state_.use_count();
  }

  // The rows shown, as "label|app_id" with "+icon" and "*home" marks.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const SwitcherRow& row : root().switcher_rows_model().rows())
      out.push_back(row.label.toStdString() + "|" + row.app_id.toStdString() + (row.has_icon ? "+icon" : "") +
                    (row.is_home ? "*home" : ""));
    return out;
  }
  // Opens the switcher over these running packages, all installed with their names as labels.
  void open_over(const std::vector<std::string>& packages) {
    std::vector<p::AppSummary> apps;
    std::vector<p::RunningAppSummary> runs;
    for (const std::string& package : packages) {
      apps.push_back(installed(package, package));
      runs.push_back(running(package));
    }
    state_->installed_apps.set(apps);
    state_->running_apps.set(runs);
    root().show_switcher();
  }
  void select(int index) {
    root().switcher_move(index - root().switcher_selected_index());
    ASSERT_EQ(root().switcher_selected_index(), index);
  }
  std::vector<std::string> stops() const {
    std::vector<std::string> out;
    for (const auto& stop : testing::admin_payloads<p::request::StopApp>(*daemon_, from_)) out.push_back(stop.package_name);
    return out;
  }
  std::vector<std::string> launches() const {
    std::vector<std::string> out;
    for (const auto& launch : testing::admin_payloads<p::request::LaunchApp>(*daemon_, from_))
      out.push_back(launch.package_name);
    return out;
  }

  std::size_t from_ = 0;
  long holders_ = 0;
};

TEST_F(Switcher, OpeningListsAllAppsThenEveryRunningAppInOrder) {
  QImage red(64, 64, QImage::Format_RGBA8888);
  red.fill(QColor(200, 20, 30));
  const std::string icon = dir_.str() + "/red.png";
  ASSERT_TRUE(red.save(QString::fromStdString(icon), "PNG"));
  state_->installed_apps.set({installed("com.example.racer", "Racer", icon), installed("org.example.blank", " \t "),
                              installed("org.example.chess", "  Chess"), installed("org.example.none", std::nullopt)});
  state_->running_apps.set({running("org.example.blank"), running("com.example.gone"), running("com.example.racer"),
                            running("org.example.chess"), running("com.example.racer"), running("org.example.none")});
  // The UI thread reads no icon file: the switcher shows what the grid's publication decoded.
  root().show_switcher();
  EXPECT_EQ(rows()[3], "Racer|com.example.racer");
  root().hide_switcher();
  std::async(std::launch::async, [&] { return icon_for(state_->icons, icon); }).wait();
  root().show_switcher();

  EXPECT_EQ(rows(), (std::vector<std::string>{"All apps|*home", "org.example.blank|org.example.blank",
                                              "com.example.gone|com.example.gone",
                                              "Racer|com.example.racer+icon", "  Chess|org.example.chess",
                                              "Racer|com.example.racer+icon", "org.example.none|org.example.none"}));
  const auto& shown = root().switcher_rows_model().rows();
  EXPECT_EQ(shown[0].accent, QColor(0x3E, 0xA6, 0xFF));
  EXPECT_EQ(shown[2].accent, QColor(0x3E, 0xA6, 0xFF));  // not installed: no icon, the default accent
  EXPECT_EQ(shown[3].accent, QColor(200, 20, 30));
  EXPECT_EQ(shown[3].icon, shown[5].icon);
  EXPECT_EQ(root().switcher_selected_index(), 0);
  EXPECT_TRUE(root().switcher_open());
  EXPECT_EQ(state_->switcher_entries.read().entries.size(), 7u);

  // Every opening starts on "All apps" from the lists as they are then.
  select(4);
  state_->running_apps.set({});
  root().show_switcher();
  EXPECT_EQ(rows(), std::vector<std::string>{"All apps|*home"});
  EXPECT_EQ(root().switcher_selected_index(), 0);
  EXPECT_EQ(state_->switcher_entries.read().selected_index, 0u);
}

TEST_F(Switcher, StepsWrapAroundTheEntries) {
  root().switcher_move(1);  // never opened: nothing to move over
  EXPECT_EQ(root().switcher_selected_index(), 0);
  EXPECT_EQ(state_->switcher_entries.read().selected_index, 0u);

  open_over({"a", "b"});
  struct Step {
    int delta;
    int selected;
  };
  for (const Step& step : {Step{-1, 2}, Step{1, 0}, Step{7, 1}, Step{-8, 2}}) {
    root().switcher_move(step.delta);
    EXPECT_EQ(root().switcher_selected_index(), step.selected) << step.delta;
    EXPECT_EQ(state_->switcher_entries.read().selected_index, std::size_t(step.selected)) << step.delta;
  }
}

TEST_F(Switcher, ClosingStopsTheAppAndKeepsTheSelectionInTheList) {
  open_over({"a", "b"});
  select(2);
  root().switcher_close_app();  // the last: the selection moves to the new last entry
  EXPECT_EQ(rows(), (std::vector<std::string>{"All apps|*home", "a|a"}));
  EXPECT_EQ(root().switcher_selected_index(), 1);
  EXPECT_TRUE(root().switcher_open());

  open_over({"a", "b"});
  select(1);
  root().switcher_close_app();  // the middle: the one that followed is selected
  EXPECT_EQ(rows(), (std::vector<std::string>{"All apps|*home", "b|b"}));
  EXPECT_EQ(root().switcher_selected_index(), 1);

  select(0);
  root().switcher_close_app();  // "All apps" stays and stops nothing
  EXPECT_EQ(rows(), (std::vector<std::string>{"All apps|*home", "b|b"}));
  // Each stop goes out on its own worker, so they may arrive in either order.
  ASSERT_TRUE(testing::workers_ended(state_, holders_));
  std::vector<std::string> stopped = stops();
  std::ranges::sort(stopped);
  EXPECT_EQ(stopped, (std::vector<std::string>{"a", "b"}));
}

// Publishing runs what is bound to the rows at once; a handler reached from there finds the
// switcher's lock free.
TEST_F(Switcher, APublicationThatReachesASwitcherHandlerGoesThrough) {
  open_over({"a", "b", "c"});
  select(1);
  int moves = 0;
  QObject::connect(root().switcher_rows(), &RecordListModel::rowsRemoved, root().switcher_rows(), [&] {
    ++moves;
    root().switcher_move(0);
  });
  root().switcher_close_app();
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"All apps|*home", "b|b", "c|c"}));
  EXPECT_EQ(root().switcher_selected_index(), 1);
  EXPECT_EQ(state_->switcher_entries.read().selected_index, 1u);
}

TEST_F(Switcher, ActivatingClosesAndLaunchesAnAppEntry) {
  open_over({"a", "b"});
  root().switcher_activate();  // "All apps": only closes
  EXPECT_FALSE(root().switcher_open());

  root().show_switcher();
  select(2);
  root().switcher_activate();
  EXPECT_FALSE(root().switcher_open());
  ASSERT_TRUE(testing::workers_ended(state_, holders_));
  EXPECT_EQ(launches(), std::vector<std::string>{"b"});
  // Entries and selection stay until the next opening.
  EXPECT_EQ(state_->switcher_entries.read().selected_index, 2u);
}

// The gamepad presentation on the shown window: Tab opens the switcher over the running apps,
// Left and Right move along the cards, Delete closes an app, Return switches to one, Escape
// dismisses; the overlay follows until its fade ends.
TEST_F(Switcher, TheKeysDriveTheOverlayOnTheShownWindow) {
  QQuickWindow* window = launcher_window_window(root());
  root().set_desktop_mode(false);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const auto press = [&](int key) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, key, Qt::NoModifier);
      QCoreApplication::sendEvent(window, &event);
    }
    testing::one_turn();
  };
  const auto overlay = [&] {
    auto* place = window->findChild<QQuickItem*>(QStringLiteral("SwitcherOverlay"));
    return place == nullptr ? nullptr : place->property("item").value<QQuickItem*>();
  };
  const auto start_hints = [&] {
    std::vector<std::string> labels;
    auto* bar = overlay()->findChild<QQuickItem*>(QStringLiteral("hint_bar"));
    for (const QVariant& hint : bar->property("start_hints").toList())
      labels.push_back(hint.toMap().value(QStringLiteral("label")).toString().toStdString());
    return labels;
  };
  state_->installed_apps.set({installed("a", "Alpha"), installed("b", "Beta")});
  state_->running_apps.set({running("a"), running("b")});

  press(Qt::Key_Tab);
  ASSERT_TRUE(root().switcher_open());
  ASSERT_NE(overlay(), nullptr);
  ASSERT_TRUE(spin_until([&] { return overlay()->property("entered").toBool(); }));
  EXPECT_EQ(overlay()->property("row_count").toInt(), 3);
  EXPECT_EQ(start_hints(), (std::vector<std::string>{"Choose app", "All apps"}));
  press(Qt::Key_Left);
  EXPECT_EQ(root().switcher_selected_index(), 2);
  EXPECT_EQ(start_hints(), (std::vector<std::string>{"Choose app", "Switch to", "Configure", "Close app"}));
  press(Qt::Key_Delete);
  EXPECT_EQ(rows(), (std::vector<std::string>{"All apps|*home", "Alpha|a"}));
  EXPECT_EQ(overlay()->property("row_count").toInt(), 2);
  EXPECT_EQ(root().switcher_selected_index(), 1);
  ASSERT_TRUE(spin_until([&] { return !stops().empty(); }));
  EXPECT_EQ(stops(), std::vector<std::string>{"b"});

  press(Qt::Key_Return);
  EXPECT_FALSE(root().switcher_open());
  EXPECT_TRUE(overlay()->property("closing").toBool());
  ASSERT_TRUE(spin_until([&] { return !launches().empty(); }));
  EXPECT_EQ(launches(), std::vector<std::string>{"a"});
  ASSERT_TRUE(spin_until([&] { return overlay() == nullptr; }));

  // The daemon has no answer for the launch: the error dialog that says so takes every key but
  // its own, so Tab opens no switcher under it. Once it is closed, Tab opens the switcher.
  ASSERT_TRUE(spin_until([&] { return root().error_open(); }));
  press(Qt::Key_Tab);
  EXPECT_FALSE(root().switcher_open());
  press(Qt::Key_Escape);
  EXPECT_FALSE(root().error_open());
  press(Qt::Key_Tab);
  ASSERT_NE(overlay(), nullptr);
  EXPECT_EQ(root().switcher_selected_index(), 0);
  press(Qt::Key_Escape);
  EXPECT_FALSE(root().switcher_open());
  ASSERT_TRUE(spin_until([&] { return overlay() == nullptr; }));
  window->hide();
}

}  // namespace
}  // namespace korvo::launcher
