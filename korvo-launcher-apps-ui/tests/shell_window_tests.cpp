#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "colour_scheme.hpp"
#include "launcher_shell.hpp"
#include "launcher_window.hpp"
#include "qml_probe.hpp"
#include "test_app.hpp"

namespace korvo::launcher {
namespace {

using namespace std::chrono_literals;
using testing::one_turn;
using testing::spin_until;

// The root window shown on the offscreen platform, so its layouts place everything, driven by
// real key and mouse events.
struct ShellWindow : ::testing::Test {
  TestRoot root;
  QQuickWindow* window = launcher_window_window(*root.window);
  LauncherShell& shell = root->shell();

  void SetUp() override {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
  }
  void TearDown() override { window->hide(); }
  // After the next layout pass.
  void settle() {
    one_turn();
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
  }
  QQuickItem* item(const char* name) const {
    auto* found = window->findChild<QQuickItem*>(QString::fromLatin1(name));
    if (found == nullptr) ADD_FAILURE() << "no item " << name;
    return found;
  }
  // A conditional place's part, or null while it does not exist.
  QQuickItem* part(const char* place) const { return item(place)->property("item").value<QQuickItem*>(); }
  QQuickItem* scope() const { return window->contentItem()->childItems().first(); }
  QRectF scene_rect(QQuickItem* of) const {
    return QRectF(of->mapToScene(QPointF(0, 0)), QSizeF(of->width(), of->height()));
  }
  // A key event through the window, as the platform delivers it: whether something took it.
  bool key(QEvent::Type type, int qt_key, bool auto_repeat = false) {
    QKeyEvent event(type, qt_key, Qt::NoModifier, QString(), auto_repeat);
    QCoreApplication::sendEvent(window, &event);
    return event.isAccepted();
  }
  bool press(int qt_key, bool auto_repeat = false) { return key(QEvent::KeyPress, qt_key, auto_repeat); }
  bool release(int qt_key, bool auto_repeat = false) { return key(QEvent::KeyRelease, qt_key, auto_repeat); }
};

const std::vector<const char*> places = {
    "RootAnimatedOverlay", "AppStoresPage",        "ExtensionsPage",    "SettingsPageHost",
    "AppsToolbar",         "ContentBackdrop",      "AppEmptyState",     "AppGrid",
    "DropToInstallOverlay", "InstallingOverlay",   "IdentityPageBackdrop", "GlobalDeviceIdentityHost",
    "LogsBackdrop",        "LogsPopup",            "AppContextMenu",    "SwitcherOverlay",
    "ConfirmDialog",       "ErrorDialog",          "DiagnosticArchiveDialog"};

TEST_F(ShellWindow, TheWindowsChildrenStandInTheirOrder) {
  EXPECT_EQ(window->title(), "Korvo Launcher");
  const auto children = window->contentItem()->childItems();
  ASSERT_GE(children.size(), 12);
  std::vector<QString> names;
  for (QQuickItem* child : children) names.push_back(child->objectName());
  EXPECT_EQ(names, std::vector<QString>({"root_scope", "touch_area", "main_row", "AppContextMenu", "SwitcherOverlay",
                                         "AppSettingsPage", "ControlsPage", "PermissionsPage", "AppDeviceIdentityPage",
                                         "GraphicsPage", "StoragePage", "ConfirmDialog", "ErrorDialog",
                                         "DiagnosticArchiveDialog"}));
  // The focus scope has no size at the window's centre, so it never takes the pointer.
  EXPECT_EQ(scene_rect(scope()), QRectF(window->width() / 2.0, window->height() / 2.0, 0, 0));
  EXPECT_TRUE(scope()->hasActiveFocus());
  for (const char* sheet : {"AppSettingsPage", "StoragePage"}) EXPECT_EQ(scene_rect(item(sheet)), QRectF(0, 0, 1280, 860));
  // Rail, page area, the main hint bar under it.
  EXPECT_EQ(scene_rect(item("rail")), QRectF(0, 0, 288, 860));
  EXPECT_EQ(scene_rect(item("page_stack")), QRectF(288, 0, 992, 814));
  EXPECT_EQ(scene_rect(item("hint_bar")), QRectF(288, 814, 992, 46));
  EXPECT_EQ(scene_rect(part("ContentBackdrop")), QRectF(288, 83, 992, 1));
}

// No one sees the per-app sheets in the first frame: they are made once it is on the screen, or
// at once when the options view opens before it, and stand before the dialogs either way.
TEST(ShellSheets, AreMadeAfterTheFirstFrameOrWhenTheOptionsViewOpensBeforeIt) {
  const std::vector<QString> sheets = {"AppSettingsPage", "ControlsPage", "PermissionsPage",
                                       "AppDeviceIdentityPage", "GraphicsPage", "StoragePage"};
  std::vector<QString> sheets_then_dialog = sheets;
  sheets_then_dialog.push_back("ConfirmDialog");
  struct Case {
    const char* what;
    std::function<void(LauncherWindow&, QQuickWindow&)> act;
  };
  const std::vector<Case> cases = {
      {"the first frame",
       [](LauncherWindow&, QQuickWindow& window) {
         window.show();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
         ASSERT_TRUE(spin_until([&] { return window.property("first_frame_shown").toBool(); }));
       }},
      {"the options view before any frame",
       [](LauncherWindow& root, QQuickWindow& window) {
         root.set_app_settings_open(true);
         EXPECT_FALSE(window.property("first_frame_shown").toBool());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRoot root;
    QQuickWindow* window = launcher_window_window(*root.window);
    const auto names = [&] {
      std::vector<QString> found;
      for (QQuickItem* child : window->contentItem()->childItems()) found.push_back(child->objectName());
      return found;
    };
    for (const QString& sheet : sheets) EXPECT_EQ(std::ranges::count(names(), sheet), 0) << sheet.toStdString();
    c.act(*root.window, *window);
    const auto after = names();
    const auto first = std::ranges::find(after, sheets.front());
    ASSERT_GE(after.end() - first, std::ptrdiff_t(sheets_then_dialog.size()));
    EXPECT_EQ(std::vector<QString>(first, first + std::ptrdiff_t(sheets_then_dialog.size())), sheets_then_dialog);
    // The controls sheet's focus reaches the shell's keys.
    EXPECT_NE(root->shell().controls_focus(), nullptr);
    window->hide();
  }
}

TEST_F(ShellWindow, EachConditionalPlaceFollowsItsCondition) {
  struct Case {
    const char* what;
    std::function<void(LauncherWindow&)> set;
    std::set<std::string> present;
  };
  const std::set<std::string> apps_page = {"AppsToolbar", "ContentBackdrop", "AppEmptyState"};
  const std::set<std::string> grid_page = {"AppsToolbar", "ContentBackdrop", "AppGrid"};
  const auto with = [](std::set<std::string> a, std::set<std::string> b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  const auto rows = [](LauncherWindow& r, int n) { r.set_app_grid_rows(std::vector<AppTileData>(std::size_t(n))); };
  const std::vector<Case> cases = {
      {"nothing", [](LauncherWindow&) {}, apps_page},
      {"a row", [&](LauncherWindow& r) { rows(r, 1); }, grid_page},
      {"a focused tile", [&](LauncherWindow& r) { rows(r, 2); r.set_focus_zone(1); r.set_selected_app_index(1); },
       with(grid_page, {"RootAnimatedOverlay"})},
      {"an index at the count", [&](LauncherWindow& r) { rows(r, 2); r.set_focus_zone(1); r.set_selected_app_index(2); },
       grid_page},
      {"an index before the first",
       [&](LauncherWindow& r) { rows(r, 2); r.set_focus_zone(1); r.set_selected_app_index(-1); }, grid_page},
      {"the rail focused", [&](LauncherWindow& r) { rows(r, 2); r.set_selected_app_index(0); }, grid_page},
      {"App Stores", [&](LauncherWindow& r) { rows(r, 2); r.set_focus_zone(1); r.set_app_stores_open(true); },
       {"AppStoresPage"}},
      {"two pages", [](LauncherWindow& r) { r.set_app_stores_open(true); r.set_extensions_open(true); },
       {"AppStoresPage", "ExtensionsPage"}},
      {"Settings", [](LauncherWindow& r) { r.set_settings_open(true); }, {"SettingsPageHost"}},
      {"both overlays", [](LauncherWindow& r) { r.set_drop_overlay_shown(true); r.set_installing_shown(true); },
       with(apps_page, {"DropToInstallOverlay", "InstallingOverlay"})},
      {"both side panels", [](LauncherWindow& r) { r.set_identity_open(true); r.set_logs_open(true); },
       with(apps_page, {"IdentityPageBackdrop", "GlobalDeviceIdentityHost", "LogsBackdrop", "LogsPopup"})},
      {"the menu", [](LauncherWindow& r) { r.set_app_menu_open(true); }, with(apps_page, {"AppContextMenu"})},
      {"the switcher on the desktop", [](LauncherWindow& r) { r.set_switcher_visible(true); }, apps_page},
      {"the switcher on a gamepad", [](LauncherWindow& r) { r.set_switcher_visible(true); r.set_desktop_mode(false); },
       with(apps_page, {"SwitcherOverlay"})},
      {"the dialogs",
       [](LauncherWindow& r) { r.set_confirm_open(true); r.set_error_open(true); r.set_archive_dialog_open(true); },
       with(apps_page, {"ConfirmDialog", "ErrorDialog", "DiagnosticArchiveDialog"})},
  };
  for (const Case& c : cases) {
    LauncherWindow& r = *root.window;
    r.set_app_grid_rows({});
    r.set_focus_zone(0);
    r.set_selected_app_index(0);
    for (auto flag : {&LauncherWindow::set_app_stores_open, &LauncherWindow::set_extensions_open,
                      &LauncherWindow::set_settings_open, &LauncherWindow::set_drop_overlay_shown,
                      &LauncherWindow::set_installing_shown, &LauncherWindow::set_identity_open,
                      &LauncherWindow::set_logs_open, &LauncherWindow::set_app_menu_open,
                      &LauncherWindow::set_switcher_visible, &LauncherWindow::set_confirm_open,
                      &LauncherWindow::set_error_open, &LauncherWindow::set_archive_dialog_open})
      (r.*flag)(false);
    r.set_desktop_mode(true);
    c.set(r);
    std::set<std::string> present;
    for (const char* place : places) {
      QQuickItem* made = part(place);
      EXPECT_EQ(made != nullptr, item(place)->isVisible()) << place;
      if (made != nullptr) present.insert(place);
    }
    EXPECT_EQ(present, c.present) << c.what;
  }
}

// A part made again starts from its defaults.
TEST_F(ShellWindow, AReturningPageIsMadeAnew) {
  part("AppsToolbar")->setProperty("mark", 7);
  root->set_extensions_open(true);
  EXPECT_EQ(part("AppsToolbar"), nullptr);
  root->set_extensions_open(false);
  ASSERT_NE(part("AppsToolbar"), nullptr);
  EXPECT_FALSE(part("AppsToolbar")->property("mark").isValid());
}

// The side panels stand whole at the page area's right end, the logs panel as far as the window
// is wide: the rail gives up its width for them first, down to its least (216), and a page they
// leave less than its narrowest (the Apps page's 202: the search box's 58 with a text area of 60
// and the Install icon's 44, 16 apart, inside a padding of 12) keeps that width, its right part
// under the panels.
// The identity page alone keeps off the start of the Settings page's "Device identity" row (the
// row up to its first word, `lead`), narrower where it must, down to 200 px, which it keeps over
// the row's start in a narrower area. Where the two panels can't stand whole side by side, the
// identity page keeps to the area's left edge (and to the area's width) and the logs panel lies
// over its right part, narrower where it would leave less than 200 px of the identity page in
// view, down to its header's 160.
TEST_F(ShellWindow, SidePanelsStandWholeAtThePageAreasEndAndNarrowThePageStack) {
  const double lead = item("page_area")->property("row_lead").toDouble();
  // The page's 32 px padding, the row's 16, its icon's 44 and the gap's 16, "Device" and 12 more.
  ASSERT_GT(lead, 108 + 40 + 12);
  ASSERT_LT(lead, 108 + 70 + 12);
  struct Case {
    int window;
    bool identity, logs;
    double rail, page, logs_width;
    double identity_x = 0, identity_width = 420;
  };
  for (const Case& c : std::vector<Case>{{1280, true, false, 288, 992 - 421, 0, 1280 - 420},
                                         {1280, false, true, 288, 992 - 481, 480},
                                         {1280, true, true, 288, 202, 480, 1280 - 481 - 420},
                                         {1280, false, false, 288, 992, 0},
                                         {1000, false, true, 288, 1000 - 288 - 481, 480},
                                         {960, false, true, 288, 202, 480},
                                         {900, false, true, 288, 202, 480},
                                         {704, false, true, 704 - 481, 202, 480},
                                         {600, false, true, 216, 202, 600 - 216 - 1},
                                         {600, false, false, 288, 600 - 288, 0},
                                         {1440, true, false, 288, 1152 - 421, 0, 1440 - 420},
                                         {1440, true, true, 288, 250, 480, 1440 - 481 - 420},
                                         {1184, true, true, 1184 - 902, 202, 480, 1184 - 481 - 420},
                                         {1000, true, false, 288, 1000 - 288 - 421, 0, 1000 - 420},
                                         {1000, true, true, 216, 202, 480, 216},
                                         {800, true, false, 216, 202, 0, 216 + lead, 800 - 216 - lead},
                                         {800, true, true, 216, 202, 800 - 216 - 1 - 200, 216},
                                         {704, true, false, 216, 202, 0, 216 + lead, 704 - 216 - lead},
                                         {704, true, true, 216, 202, 704 - 216 - 1 - 200, 216},
                                         {640, true, false, 216, 202, 0, 216 + lead, 640 - 216 - lead},
                                         {640, true, true, 216, 202, 640 - 216 - 1 - 200, 216},
                                         {600, true, false, 216, 202, 0, 216 + lead, 600 - 216 - lead},
                                         {600, true, true, 216, 202, 600 - 216 - 1 - 200, 216, 600 - 216},
                                         {560, true, false, 216, 202, 0, 560 - 200, 200},
                                         {560, true, true, 216, 202, 160, 216, 560 - 216},
                                         {400, true, false, 216, 400 - 216, 0, 216, 400 - 216}}) {
    SCOPED_TRACE(::testing::Message() << c.window << (c.identity ? " identity" : "") << (c.logs ? " logs" : ""));
    window->setWidth(c.window);
    root->set_identity_open(c.identity);
    root->set_logs_open(c.logs);
    settle();
    EXPECT_EQ(item("rail")->width(), c.rail);
    EXPECT_EQ(item("page_stack")->width(), c.page);
    EXPECT_EQ(scene_rect(item("page_stack")).x(), c.rail);
    if (c.logs) {
      // The rule, then the panel up to the window's right edge.
      EXPECT_EQ(scene_rect(part("LogsPopup")), QRectF(c.window - c.logs_width, 0, c.logs_width, 814));
      EXPECT_EQ(scene_rect(part("LogsBackdrop")), QRectF(c.window - c.logs_width - 1, 0, 1, 814));
    }
    if (c.identity) {
      EXPECT_EQ(scene_rect(part("GlobalDeviceIdentityHost")), QRectF(c.identity_x, 0, c.identity_width, 814));
      EXPECT_EQ(scene_rect(part("IdentityPageBackdrop")), QRectF(c.identity_x - 1, 0, 1, 814));
    }
  }
  window->setWidth(1280);
  root->set_identity_open(true);
  root->set_logs_open(true);
  settle();
  // The rule, the 420 px identity page, the rule, the 480 px logs panel, the page area's height.
  EXPECT_EQ(scene_rect(part("IdentityPageBackdrop")), QRectF(288 + 90, 0, 1, 814));
  EXPECT_EQ(scene_rect(part("GlobalDeviceIdentityHost")), QRectF(288 + 91, 0, 420, 814));
  EXPECT_EQ(scene_rect(part("LogsBackdrop")), QRectF(288 + 511, 0, 1, 814));
  EXPECT_EQ(scene_rect(part("LogsPopup")), QRectF(288 + 512, 0, 480, 814));
}

// In a narrow window the rail gives way for the Apps toolbar first, down to its least (216), so
// that the search box keeps a text area of 60 px down to a window of 420 px; where the toolbar fits
// nothing changes. The same on a fresh start and after each other page.
TEST_F(ShellWindow, TheRailGivesWayForTheAppsToolbarWhicheverPageWasShownBefore) {
  const std::vector<std::pair<const char*, void (LauncherWindow::*)(bool)>> pages = {
      {"a fresh start", nullptr},
      {"after the Settings page", &LauncherWindow::set_settings_open},
      {"after the App Stores page", &LauncherWindow::set_app_stores_open},
      {"after the Extensions page", &LauncherWindow::set_extensions_open}};
  for (const auto& [before, flag] : pages) {
    if (flag != nullptr) {
      window->setWidth(1280);
      ((*root.window).*flag)(true);
      settle();
      ((*root.window).*flag)(false);
    }
    for (const int width : {1280, 470, 420, 360}) {
      SCOPED_TRACE(::testing::Message() << width << " px, " << before);
      window->setWidth(width);
      settle();
      const double rail = item("rail")->width();
      auto* toolbar = part("AppsToolbar");
      ASSERT_NE(toolbar, nullptr);
      auto* area = toolbar->findChild<QQuickItem*>("text_area");
      ASSERT_NE(area, nullptr);
      if (width == 1280) {
        // The box from the 32 px padding to 16 px before the 132 px Install button, less its
        // glyph and padding.
        EXPECT_EQ(rail, 288);
        EXPECT_EQ(area->width(), 1280 - 288 - 32 - 132 - 16 - 32 - 58);
      } else if (width >= 420) {
        // At most what leaves the toolbar its 202 px: a padding of 12, the box with 60 px of text
        // area, 16 px and the Install button's icon.
        EXPECT_LE(rail, width - 202);
        EXPECT_GE(area->width(), 60);
      } else {
        EXPECT_EQ(rail, 216);
      }
    }
  }
}

TEST_F(ShellWindow, TheRailWidthAndTheGridMetricsFollowThePresentation) {
  EXPECT_EQ(shell.rail_width(), 288);
  EXPECT_EQ(shell.window_width(), 1280);
  root->set_app_grid_rows(std::vector<AppTileData>(7));
  EXPECT_EQ(std::pair(shell.grid_columns(), shell.grid_row_count()), std::pair(5, 2));
  root->set_desktop_mode(false);
  settle();
  // A shown window keeps its size; only the rail follows the presentation.
  EXPECT_EQ(window->height(), 860);
  EXPECT_EQ(shell.rail_width(), 216);
  EXPECT_EQ(shell.grid_width(), 1000);
  EXPECT_EQ(shell.grid_columns(), 6);
  // A window narrower than the rail's preference keeps the rail's minimum.
  window->setWidth(260);
  settle();
  EXPECT_EQ(shell.rail_width(), 216);
  EXPECT_EQ(shell.grid_width(), 0);
  EXPECT_EQ(shell.grid_columns(), 1);
}

// The main bar lists the shell's set for the page shown, the hold hint only on a gamepad.
TEST_F(ShellWindow, TheMainHintBarShowsTheSetOfThePageAndTheHoldHintOnAGamepad) {
  QQuickItem* bar = item("hint_bar");
  const auto entries = [&] {
    std::vector<std::string> found;
    for (QQuickItem* child : bar->findChild<QQuickItem*>("start_group")->childItems())
      if (child->isVisible() && child->width() > 0)
        found.push_back(child->property("glyph").toString().toStdString() + " " +
                        child->property("label").toString().toStdString());
    return found;
  };
  const auto hold_hint = [&] {
    for (QQuickItem* child : bar->findChild<QQuickItem*>("end_group")->childItems())
      if (child->isVisible() && child->inherits("QQuickLoader") &&
          child->property("item").value<QObject*>() != nullptr)
        return true;
    return false;
  };
  EXPECT_EQ(bar->property("start_hints").value<QObject*>(), shell.apps_hints_desktop());
  EXPECT_EQ(entries(), std::vector<std::string>({"L Open", "R Options", "Esc Back"}));
  EXPECT_FALSE(hold_hint());
  root->set_settings_open(true);
  root->set_extensions_open(true);
  settle();
  EXPECT_EQ(bar->property("start_hints").value<QObject*>(), shell.extensions_hints_desktop());
  EXPECT_EQ(entries(), std::vector<std::string>({"L Install", "R Uninstall", "Esc Back"}));
  root->set_desktop_mode(false);
  root->set_extensions_open(false);
  settle();
  EXPECT_EQ(entries(), std::vector<std::string>({"A Select", "B Back"}));
  EXPECT_TRUE(hold_hint());
  EXPECT_EQ(bar->property("end_hints").toList().size(), 0);
}

TEST_F(ShellWindow, TheRailShowsTheFocusOnlyWhileItHoldsIt) {
  QQuickItem* rail = item("rail");
  root->set_rail_focus_index(3);
  EXPECT_EQ(rail->property("focus_index").toInt(), 3);
  root->set_focus_zone(2);
  EXPECT_EQ(rail->property("focus_index").toInt(), -1);
  root->set_focus_zone(0);
  root->set_show_diagnostic_actions(true);
  root->set_rail_focus_index(6);
  EXPECT_TRUE(rail->property("report_focused").toBool());
  // The page flags choose the entries' selection.
  root->set_app_stores_open(true);
  EXPECT_FALSE(rail->property("apps_selected").toBool());
  EXPECT_TRUE(rail->property("app_stores_selected").toBool());
}

// One click, one callback, and the keyboard is back on the root focus scope when it runs.
TEST_F(ShellWindow, ARailClickGivesTheKeyboardBackThenInvokesItsCallback) {
  root->set_show_diagnostic_actions(true);
  settle();
  std::vector<std::string> calls;
  const auto record = [&](const char* name) {
    return [&, name] { calls.push_back(std::string(name) + (scope()->hasActiveFocus() ? "" : " without focus")); };
  };
  root->on_show_apps(record("show_apps"));
  root->on_show_app_stores(record("show_app_stores"));
  root->on_show_extensions(record("show_extensions"));
  root->on_show_settings(record("show_settings"));
  root->on_copy_bundle_path(record("copy_bundle_path"));
  root->on_create_diagnostic_archive(record("create_diagnostic_archive"));
  root->on_report_problem(record("report_problem"));
  root->on_quit_launcher(record("quit_launcher"));
  QQuickItem elsewhere;
  elsewhere.setParentItem(window->contentItem());
  elsewhere.setFlag(QQuickItem::ItemIsFocusScope);
  const std::vector<std::pair<const char*, const char*>> entries = {
      {"apps", "show_apps"},
      {"app_stores", "show_app_stores"},
      {"extensions", "show_extensions"},
      {"settings", "show_settings"},
      {"NavCopyBundlePath", "copy_bundle_path"},
      {"NavCreateArchive", "create_diagnostic_archive"},
      {"report_problem", "report_problem"},
      {"quit", "quit_launcher"}};
  for (const auto& [entry, callback] : entries) {
    calls.clear();
    elsewhere.forceActiveFocus();
    ASSERT_FALSE(scope()->hasActiveFocus());
    const QPointF centre = item(entry)->mapToScene(QPointF(item(entry)->width() / 2, item(entry)->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_EQ(calls, std::vector<std::string>({callback})) << entry;
  }
  // A click on the page area, where nothing takes it, brings the keyboard back too, as a part
  // that took it gives it back.
  elsewhere.forceActiveFocus();
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(700, 400));
  EXPECT_TRUE(scope()->hasActiveFocus());
  elsewhere.forceActiveFocus();
  shell.return_focus();
  EXPECT_TRUE(scope()->hasActiveFocus());
}

TEST_F(ShellWindow, TheRailsTextsAreItsAccessibleLabels) {
  const auto accessible = [&](QQuickItem* of) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(of);
    return face == nullptr ? std::pair(QAccessible::NoRole, QString())
                           : std::pair(face->role(), face->text(QAccessible::Name));
  };
  QQuickItem* brand = item("brand");
  EXPECT_EQ(accessible(brand->findChild<QQuickItem*>("word")), std::pair(QAccessible::StaticText, QString("Korvo")));
  EXPECT_EQ(accessible(brand->findChild<QQuickItem*>("logo")).first, QAccessible::Graphic);
  for (const auto& [entry, label] : std::vector<std::pair<const char*, const char*>>{{"apps", "Apps"},
                                                                                     {"app_stores", "App Stores"},
                                                                                     {"extensions", "Extensions"},
                                                                                     {"settings", "Settings"},
                                                                                     {"report_problem", "Report a problem"},
                                                                                     {"quit", "Quit"}})
    EXPECT_EQ(accessible(item(entry)->findChild<QQuickItem*>("label")),
              std::pair(QAccessible::StaticText, QString::fromLatin1(label)))
        << entry;
}

TEST_F(ShellWindow, KeysReachTheShellThroughTheRootFocusScope) {
  int switchers = 0;
  root->on_show_switcher([&] { ++switchers; });
  EXPECT_TRUE(press(Qt::Key_Down));
  EXPECT_TRUE(release(Qt::Key_Down));
  EXPECT_EQ(root->rail_focus_index(), 1);
  EXPECT_TRUE(press(Qt::Key_Tab));
  EXPECT_TRUE(press(Qt::Key_Backtab));
  EXPECT_EQ(switchers, 0);
  EXPECT_TRUE(scope()->hasActiveFocus());
  EXPECT_FALSE(press(Qt::Key_F9));
  EXPECT_FALSE(press(Qt::Key_Delete));
  EXPECT_FALSE(press(Qt::Key_A));
  // A repeated Escape is taken and does nothing; the first press goes back at once.
  root->set_focus_zone(4);
  EXPECT_TRUE(press(Qt::Key_Escape, true));
  EXPECT_EQ(root->focus_zone(), 4);
  EXPECT_TRUE(press(Qt::Key_Escape));
  EXPECT_EQ(root->focus_zone(), 0);
  EXPECT_TRUE(release(Qt::Key_Escape));
}

// A part that had the keyboard and goes (destroyed, hidden, taken out of the window), however it
// went, gives the keys back to the shell: the arrows and Escape act again. One the user left for
// another part keeps to the usual rules, and so does a window left for another and come back to.
TEST_F(ShellWindow, APartThatGoesWithTheKeyboardGivesItBackToTheShell) {
  // Fields inside a focus scope of their own, as the sheets and panels hold them.
  const auto make_panel = [&] {
    auto panel = testing::make_qml(*root.window, R"(
        import QtQuick
        FocusScope {
            width: 200
            height: 100
            TextInput { objectName: "first"; width: 100; height: 20 }
            TextInput { objectName: "second"; y: 30; width: 100; height: 20 }
        })");
    auto* item = qobject_cast<QQuickItem*>(panel.get());
    item->setParentItem(window->contentItem());
    return panel;
  };
  const auto field = [](const std::unique_ptr<QObject>& panel, const char* name) {
    return panel->findChild<QQuickItem*>(QString::fromLatin1(name));
  };
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<QObject>& panel)> go;
  };
  for (const Case& c : std::vector<Case>{
           {"the panel destroyed", [](std::unique_ptr<QObject>& panel) { panel.reset(); }},
           {"the field destroyed", [&](std::unique_ptr<QObject>& panel) { delete field(panel, "first"); }},
           {"the panel hidden", [](std::unique_ptr<QObject>& panel) { panel->setProperty("visible", false); }},
           {"the field hidden", [&](std::unique_ptr<QObject>& panel) { field(panel, "first")->setVisible(false); }},
           {"the panel taken out of the window",
            [](std::unique_ptr<QObject>& panel) { qobject_cast<QQuickItem*>(panel.get())->setParentItem(nullptr); }}}) {
    SCOPED_TRACE(c.name);
    auto panel = make_panel();
    field(panel, "first")->forceActiveFocus();
    ASSERT_TRUE(field(panel, "first")->hasActiveFocus());
    c.go(panel);
    ASSERT_TRUE(spin_until([&] { return scope()->hasActiveFocus(); }, 2s));
    root->set_rail_focus_index(0);
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_EQ(root->rail_focus_index(), 1);
  }

  auto panel = make_panel();
  field(panel, "first")->forceActiveFocus();
  // Left for another field, which keeps the keys.
  field(panel, "second")->forceActiveFocus();
  one_turn();
  one_turn();
  EXPECT_TRUE(field(panel, "second")->hasActiveFocus());
  // The window left for another and come back to: the field has the keys again.
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(window, &out);
  one_turn();
  QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(window, &in);
  one_turn();
  one_turn();
  EXPECT_TRUE(field(panel, "second")->hasActiveFocus());
  // Hidden or gone while the window was not active: the shell has the keys once it is again.
  for (const bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "destroyed" : "hidden");
    panel->setProperty("visible", true);
    field(panel, "second")->forceActiveFocus();
    one_turn();
    ASSERT_TRUE(field(panel, "second")->hasActiveFocus());
    QCoreApplication::sendEvent(window, &out);
    one_turn();
    if (destroyed)
      panel.reset();
    else
      panel->setProperty("visible", false);
    one_turn();
    QCoreApplication::sendEvent(window, &in);
    EXPECT_TRUE(spin_until([&] { return scope()->hasActiveFocus(); }, 2s));
  }
}

// On a gamepad a short Escape goes back on its release, and one held for 300 ms asks for the
// switcher once and swallows its release.
TEST_F(ShellWindow, EscapeHeldOpensTheSwitcherOnAGamepad) {
  int switchers = 0;
  root->on_show_switcher([&] { ++switchers; });
  root->set_desktop_mode(false);
  root->set_focus_zone(4);
  EXPECT_TRUE(press(Qt::Key_Escape));
  ASSERT_TRUE(spin_until([&] { return root->hold_to_switch_timer()->counting(); }));
  EXPECT_EQ(root->focus_zone(), 4);
  EXPECT_TRUE(release(Qt::Key_Escape));
  EXPECT_EQ(root->focus_zone(), 0);
  one_turn();
  EXPECT_FALSE(root->hold_to_switch_timer()->counting());

  root->set_focus_zone(4);
  QElapsedTimer held;
  held.start();
  EXPECT_TRUE(press(Qt::Key_Escape));
  ASSERT_TRUE(spin_until([&] { return switchers > 0; }));
  // Qt's coarse timers may fire up to 5 % early.
  EXPECT_GE(held.elapsed(), 270);
  // The platform's repeats of the held key, a release and a press each, change nothing.
  EXPECT_TRUE(release(Qt::Key_Escape, true));
  EXPECT_TRUE(press(Qt::Key_Escape, true));
  EXPECT_TRUE(release(Qt::Key_Escape));
  EXPECT_EQ(switchers, 1);
  EXPECT_EQ(root->focus_zone(), 4);
  EXPECT_FALSE(root->escape_hold_fired());
}

// A part's child by name, and its text.
QQuickItem* child(QQuickItem* of, const char* name) {
  auto* found = of->findChild<QQuickItem*>(QString::fromLatin1(name));
  if (found == nullptr) ADD_FAILURE() << "no child " << name;
  return found;
}
QString text_of(QQuickItem* of, const char* name) { return child(of, name)->property("text").toString(); }
QPoint centre_of(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

TEST_F(ShellWindow, TheConfirmationShowsTheShellsTextsForTheStagedAction) {
  struct Case {
    const char* action;
    const char* icon;
    const char* fill;
  };
  root->set_confirm_package(QStringLiteral("org.example.game"));
  root->set_confirm_name(QStringLiteral("Foo"));
  root->set_confirm_detail(QStringLiteral("bar"));
  for (const Case& c : {Case{"uninstall", "delete", "#d8554f"}, Case{"clear_data", "info", "#3ea6ff"},
                        Case{"install_unsigned", "delete", "#d8554f"}, Case{"reboot", "info", "#3ea6ff"}}) {
    root->set_confirm_action(QString::fromLatin1(c.action));
    root->set_confirm_open(true);
    one_turn();
    QQuickItem* dialog = part("ConfirmDialog");
    ASSERT_NE(dialog, nullptr) << c.action;
    EXPECT_EQ(text_of(dialog, "title"), shell.confirm_title()) << c.action;
    EXPECT_EQ(text_of(dialog, "message"), shell.confirm_message()) << c.action;
    QQuickItem* confirm = child(dialog, "second_button");
    EXPECT_EQ(text_of(confirm, "label"), shell.confirm_button_label()) << c.action;
    EXPECT_EQ(child(dialog, "icon")->property("icon").toString(), c.icon) << c.action;
    EXPECT_EQ(child(confirm, "body")->property("color").value<QColor>(), QColor(c.fill)) << c.action;
    if (c.action == std::string("install_unsigned")) {
      EXPECT_TRUE(text_of(dialog, "message").startsWith("Foo: bar. It runs outside the app sandbox"));
    }
    root->set_confirm_open(false);
    one_turn();
    EXPECT_EQ(part("ConfirmDialog"), nullptr);
  }
  // An open dialog follows a new request at once; without a name the sentence starts ": ".
  root->set_confirm_open(true);
  one_turn();
  root->set_confirm_action(QStringLiteral("install_unsigned"));
  root->set_confirm_name(QString());
  one_turn();
  EXPECT_EQ(text_of(part("ConfirmDialog"), "title"), "Install unverified extension?");
  EXPECT_TRUE(text_of(part("ConfirmDialog"), "message").startsWith(": bar. It runs"));
}

TEST_F(ShellWindow, TheDialogsTextsAreTheirAccessibleLabels) {
  root->set_confirm_action(QStringLiteral("uninstall"));
  root->set_confirm_open(true);
  root->set_error_title(QStringLiteral("Couldn't open Racer"));
  root->set_error_message(QStringLiteral("The runtime exited."));
  root->set_error_open(true);
  one_turn();
  const auto name = [](QQuickItem* of) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(of);
    return face == nullptr ? QString() : face->text(QAccessible::Name);
  };
  QQuickItem* confirm = part("ConfirmDialog");
  QQuickItem* error = part("ErrorDialog");
  EXPECT_EQ(name(child(confirm, "title")), "Uninstall this app?");
  EXPECT_EQ(name(child(confirm, "message")), shell.confirm_message());
  EXPECT_EQ(name(child(child(confirm, "first_button"), "label")), "Cancel");
  EXPECT_EQ(name(child(child(confirm, "second_button"), "label")), "Uninstall");
  EXPECT_EQ(name(child(error, "title")), "Couldn't open Racer");
  EXPECT_EQ(name(child(error, "message")), "The runtime exited.");
  EXPECT_EQ(name(child(child(error, "second_button"), "label")), "Report a problem");
}

// The backdrop cancels and keeps the targets, the card takes clicks and does nothing, and the
// confirming button runs the shell's accept: its steps in order, the options view closed last.
TEST_F(ShellWindow, TheConfirmationIsAnsweredByItsButtonsAndItsBackdrop) {
  std::vector<std::string> seen;
  root->on_confirm_accepted([&] { seen.push_back("accepted"); });
  root->on_clear_app_data([&](const QString& package) { seen.push_back("clear " + package.toStdString()); });
  root->on_close_app_settings([&] { seen.push_back("close settings"); });
  root->set_app_settings_open(true);
  const auto open = [&] {
    root->set_confirm_package(QStringLiteral("org.example.game"));
    root->set_confirm_action(QStringLiteral("clear_data"));
    root->set_confirm_open(true);
    settle();
    return part("ConfirmDialog");
  };
  QQuickItem* dialog = open();
  ASSERT_NE(dialog, nullptr);
  const QRectF card = scene_rect(child(dialog, "card"));
  EXPECT_EQ(card.width(), 460);
  EXPECT_EQ(card.center(), QPointF(640, 430));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, (card.topLeft() + QPointF(12, 12)).toPoint());
  one_turn();
  EXPECT_TRUE(root->confirm_open());
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  one_turn();
  // A cancel only closes: the action and the package stay.
  EXPECT_FALSE(root->confirm_open());
  EXPECT_EQ(root->confirm_action(), "clear_data");
  EXPECT_EQ(root->confirm_package(), "org.example.game");
  EXPECT_TRUE(seen.empty());

  dialog = open();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre_of(child(dialog, "first_button")));
  one_turn();
  EXPECT_FALSE(root->confirm_open());
  EXPECT_EQ(root->confirm_action(), "clear_data");

  dialog = open();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre_of(child(dialog, "second_button")));
  one_turn();
  EXPECT_EQ(seen, (std::vector<std::string>{"accepted", "clear org.example.game", "close settings"}));
  EXPECT_FALSE(root->confirm_open());
  EXPECT_EQ(root->confirm_action(), "");
  EXPECT_EQ(part("ConfirmDialog"), nullptr);
  EXPECT_TRUE(scope()->hasActiveFocus());
}

TEST_F(ShellWindow, TheErrorDialogClosesOrLeadsToReportingAProblem) {
  std::vector<bool> reports;  // whether the dialog was still open then
  root->on_report_problem([&] { reports.push_back(root->error_open()); });
  struct Case {
    const char* what;
    std::function<void(QQuickItem*)> answer;
    std::vector<bool> reports;
  };
  const std::vector<Case> cases = {
      {"Return", [&](QQuickItem*) { EXPECT_TRUE(press(Qt::Key_Return)); release(Qt::Key_Return); }, {false}},
      {"Escape", [&](QQuickItem*) { EXPECT_TRUE(press(Qt::Key_Escape)); release(Qt::Key_Escape); }, {}},
      {"Report a problem",
       [&](QQuickItem* d) {
         QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre_of(child(d, "second_button")));
       },
       {false}},
      {"Close",
       [&](QQuickItem* d) {
         QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre_of(child(d, "first_button")));
       },
       {}},
      {"the backdrop", [&](QQuickItem*) { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); },
       {}},
  };
  for (const Case& c : cases) {
    reports.clear();
    root->set_error_message(QStringLiteral("The runtime exited."));
    root->set_error_open(true);
    settle();
    QQuickItem* dialog = part("ErrorDialog");
    ASSERT_NE(dialog, nullptr) << c.what;
    EXPECT_EQ(text_of(dialog, "title"), "Couldn't start the extension");
    EXPECT_EQ(text_of(dialog, "message"), "The runtime exited.");
    c.answer(dialog);
    one_turn();
    EXPECT_FALSE(root->error_open()) << c.what;
    EXPECT_EQ(reports, c.reports) << c.what;
    EXPECT_EQ(part("ErrorDialog"), nullptr) << c.what;
  }
}

// A backdrop dismisses on a click whose press began once its dialog was on the screen; a press
// stamped before that (queued while the launcher was busy, aimed at what was there) leaves the
// dialog open. Stamps are the input clock's, as the platforms give them.
TEST_F(ShellWindow, ABackdropTakesOnlyAPressThatBeganOnceItsDialogWasShown) {
  const auto click_at = [&](std::uint64_t stamp) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    press.setTimestamp(stamp);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, window->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    release.setTimestamp(stamp + 40);
    QCoreApplication::sendEvent(window, &release);
    one_turn();
  };
  struct Case {
    const char* place;
    std::function<void(bool)> open;
    std::function<bool()> is_open;
  };
  const std::vector<Case> cases = {
      {"ErrorDialog", [&](bool v) { root->set_error_open(v); }, [&] { return root->error_open(); }},
      {"ConfirmDialog",
       [&](bool v) {
         root->set_confirm_action(QStringLiteral("uninstall"));
         root->set_confirm_open(v);
       },
       [&] { return root->confirm_open(); }},
      {"DiagnosticArchiveDialog",
       [&](bool v) {
         root->set_archive_path(QStringLiteral("/tmp/diag.zip"));
         root->set_archive_dialog_open(v);
       },
       [&] { return root->archive_dialog_open(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    const std::uint64_t before = input_clock_now();
    c.open(true);
    settle();
    QQuickItem* dialog = part(c.place);
    ASSERT_NE(dialog, nullptr);
    QQuickItem* touch = dialog->findChild<QQuickItem*>(QStringLiteral("backdrop_touch"));
    ASSERT_NE(touch, nullptr);
    ASSERT_TRUE(spin_until([&] { return touch->property("shown_at").toDouble() >= 0; }));
    click_at(before);
    EXPECT_TRUE(c.is_open());
    click_at(input_clock_now());
    EXPECT_FALSE(c.is_open());
    c.open(false);
  }
}

// Letters only in the gamepad presentation; every opening is a new dialog.
TEST_F(ShellWindow, TheDialogsBadgesAndInstances) {
  const auto badges = [&](const char* place, const char* prefix) {
    QQuickItem* dialog = part(place);
    std::vector<QString> letters;
    for (const char* slot : {"A", "B"}) {
      auto* found = dialog->findChild<QQuickItem*>(QString::fromLatin1(prefix) + QLatin1String(slot));
      QQuickItem* badge = found == nullptr ? nullptr : found->property("item").value<QQuickItem*>();
      letters.push_back(badge == nullptr ? QString() : badge->property("glyph").toString());
    }
    return letters;
  };
  root->set_confirm_action(QStringLiteral("uninstall"));
  root->set_confirm_open(true);
  root->set_error_open(true);
  one_turn();
  QQuickItem* first = part("ConfirmDialog");
  EXPECT_EQ(badges("ConfirmDialog", "ConfirmDialogGlyph"), (std::vector<QString>{"", ""}));
  EXPECT_EQ(badges("ErrorDialog", "ErrorDialogGlyph"), (std::vector<QString>{"", ""}));
  root->set_desktop_mode(false);
  one_turn();
  EXPECT_EQ(part("ConfirmDialog"), first);
  EXPECT_EQ(badges("ConfirmDialog", "ConfirmDialogGlyph"), (std::vector<QString>{"B", "A"}));
  EXPECT_EQ(badges("ErrorDialog", "ErrorDialogGlyph"), (std::vector<QString>{"B", "A"}));

  QPointer<QQuickItem> gone = first;
  root->set_confirm_open(false);
  one_turn();
  root->set_confirm_open(true);
  one_turn();
  ASSERT_NE(part("ConfirmDialog"), nullptr);
  EXPECT_TRUE(gone.isNull() || part("ConfirmDialog") != gone.data());
}

// The overlay shows the root's rows and flags; a click asks once to dismiss it, and nothing
// during its fade, which a reopening reverses on the same overlay.
TEST_F(ShellWindow, TheSwitcherOverlayFollowsTheRootsFlags) {
  int dismissals = 0;
  root->on_hide_switcher([&] {
    ++dismissals;
    root->set_switcher_open(false);
  });
  const auto row = [](const char* label, const char* app, QColor accent, bool home) {
    SwitcherRow r;
    r.label = QString::fromLatin1(label);
    r.app_id = QString::fromLatin1(app);
    r.accent = accent;
    r.is_home = home;
    return r;
  };
  root->set_switcher_rows({row("All apps", "", QColor("#3ea6ff"), true), row("Racer", "com.example.racer", QColor("#c81e1e"), false),
                           row("Chess", "org.example.chess", QColor("#1ec81e"), false)});
  root->set_switcher_selected_index(1);
  root->set_switcher_open(true);
  one_turn();
  EXPECT_TRUE(root->switcher_visible());
  EXPECT_EQ(part("SwitcherOverlay"), nullptr);  // the desktop has no switcher
  root->set_switcher_open(false);
  ASSERT_TRUE(spin_until([&] { return !root->switcher_visible(); }));

  root->set_desktop_mode(false);
  root->set_switcher_open(true);
  one_turn();
  QQuickItem* overlay = part("SwitcherOverlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->property("entered").toBool());
  ASSERT_TRUE(spin_until([&] { return overlay->property("entered").toBool(); }));
  EXPECT_EQ(overlay->property("row_count").toInt(), 3);
  EXPECT_EQ(overlay->property("selection_accent").value<QColor>(), QColor("#c81e1e"));
  EXPECT_EQ(scene_rect(overlay), QRectF(0, 0, window->width(), window->height()));

  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(640, 700));
  one_turn();
  EXPECT_EQ(dismissals, 1);
  EXPECT_TRUE(overlay->property("closing").toBool());
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(640, 700));
  one_turn();
  EXPECT_EQ(dismissals, 1);

  root->set_switcher_open(true);
  one_turn();
  EXPECT_EQ(part("SwitcherOverlay"), overlay);
  EXPECT_FALSE(overlay->property("closing").toBool());
  ASSERT_TRUE(spin_until([&] { return overlay->property("entered").toBool(); }));

  // Closing the selected last entry: the rows shrink before the selection follows.
  root->set_switcher_selected_index(2);
  root->set_switcher_rows({row("All apps", "", QColor("#3ea6ff"), true), row("Racer", "com.example.racer", QColor("#c81e1e"), false)});
  root->set_switcher_selected_index(1);
  one_turn();
  EXPECT_EQ(overlay->property("row_count").toInt(), 2);
  EXPECT_EQ(overlay->property("selection_accent").value<QColor>(), QColor("#c81e1e"));

  root->set_switcher_open(false);
  ASSERT_TRUE(spin_until([&] { return part("SwitcherOverlay") == nullptr; }));
  EXPECT_FALSE(root->switcher_visible());
}

// The options list is shown while the view is open; a sheet only while its id, exactly, is the
// open page too, so a wrong id leaves the list alone and a closing view takes its sheet with it.
TEST_F(ShellWindow, EachOptionSheetShowsForItsOwnIdWhileTheViewIsOpen) {
  const std::vector<std::pair<const char*, const char*>> sheets = {
      {"AppSettingsPage", "open"},          {"ControlsPage", "sheet_open"}, {"PermissionsPage", "sheet_open"},
      {"AppDeviceIdentityPage", "sheet_open"}, {"GraphicsPage", "sheet_open"}, {"StoragePage", "open"}};
  struct Case {
    bool view_open;
    const char* page;
    std::set<std::string> shown;
  };
  const std::vector<Case> cases = {
      {true, "", {"AppSettingsPage"}},
      {true, "controls", {"AppSettingsPage", "ControlsPage"}},
      {true, "permissions", {"AppSettingsPage", "PermissionsPage"}},
      {true, "identity", {"AppSettingsPage", "AppDeviceIdentityPage"}},
      {true, "graphics", {"AppSettingsPage", "GraphicsPage"}},
      {true, "storage", {"AppSettingsPage", "StoragePage"}},
      {true, "Controls", {"AppSettingsPage"}},
      {true, "storage ", {"AppSettingsPage"}},
      {false, "permissions", {}},
  };
  for (const auto& c : cases) {
    root->set_option_page(QString::fromLatin1(c.page));
    root->set_app_settings_open(c.view_open);
    one_turn();
    std::set<std::string> shown;
    for (const auto& [name, flag] : sheets)
      if (item(name)->property(flag).toBool()) shown.insert(name);
    EXPECT_EQ(shown, c.shown) << c.view_open << " '" << c.page << "'";
  }
}

// The header names the focused tile's app while it is the one the view shows, else the package
// alone, with no version, no image and the default accent.
TEST_F(ShellWindow, TheOptionsHeaderIsTheFocusedTilesOnlyWhileItIsTheAppShown) {
  const auto tile = [](const char* package, const char* name, const char* version, QColor accent, bool has_icon) {
    AppTileData t;
    t.package = QString::fromLatin1(package);
    t.name = QString::fromLatin1(name);
    t.icon_text = t.name.left(1);
    t.aux_text = QString::fromLatin1(version);
    t.accent = accent;
    t.has_icon = has_icon;
    return t;
  };
  root->set_app_grid_rows({tile("org.example.notes", "Notes", "1.2", QColor("#c81e1e"), true),
                           tile("org.example.racer", "Racer", "", QColor("#1ec81e"), false)});
  // The header's tile: an app without an icon shows its initial; the generic glyph only when the
  // grid no longer selects the app shown.
  struct Case {
    const char* package;
    int selected;
    const char* name;
    const char* version;
    bool has_icon;
    QColor accent;
    const char* tile_text;
    bool glyph;
  };
  const std::vector<Case> cases = {
      {"org.example.notes", 0, "Notes", "Version 1.2", true, QColor("#c81e1e"), "N", false},
      {"org.example.notes", 1, "org.example.notes", "", false, QColor("#3ea6ff"), "apps", true},
      {"org.example.notes", 2, "org.example.notes", "", false, QColor("#3ea6ff"), "apps", true},
      {"org.example.racer", 1, "Racer", "", false, QColor("#1ec81e"), "R", false},
  };
  QQuickItem* list = item("AppSettingsPage");
  for (const auto& c : cases) {
    root->set_settings_package(QString::fromLatin1(c.package));
    root->set_selected_app_index(c.selected);
    one_turn();
    SCOPED_TRACE(std::string(c.package) + " at " + std::to_string(c.selected));
    EXPECT_EQ(list->property("app_name").toString(), QString::fromLatin1(c.name));
    EXPECT_EQ(list->property("version_text").toString(), QString::fromLatin1(c.version));
    EXPECT_EQ(list->property("app_has_icon").toBool(), c.has_icon);
    EXPECT_EQ(list->property("app_accent").value<QColor>(), c.accent);
    QQuickItem* icon = child(list, "app_icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->property("text").toString(), QString::fromLatin1(c.tile_text));
    EXPECT_EQ(icon->property("glyph_mode").toBool(), c.glyph);
    for (const char* sheet : {"ControlsPage", "PermissionsPage", "AppDeviceIdentityPage", "GraphicsPage"})
      EXPECT_EQ(item(sheet)->property("sheet_subtitle").toString(), QString::fromLatin1(c.name)) << sheet;
  }
}

// What a sheet asks for reaches the root callback of its name, with the loaded app's package
// first where the callback takes one, whichever app the view names by then.
TEST_F(ShellWindow, OptionSheetsCallTheirRootCallbacksWithTheLoadedPackageFirst) {
  root->set_loaded_settings_package(QStringLiteral("org.example.loaded"));
  root->set_settings_package(QStringLiteral("org.example.other"));
  root->set_controls_profile_rows({ControlsProfileRow{QStringLiteral("p1"), QStringLiteral("Pad"), {}, false}});
  std::vector<QString> calls;
  const auto two = [&](const char* name) {
    return [&, name](const QString& package, const QString& value) {
      calls.push_back(QString::fromLatin1(name) + " " + package + " " + value);
    };
  };
  root->on_assign_input_profile(two("assign_input_profile"));
  root->on_set_app_device_identity(two("set_app_device_identity"));
  root->on_set_graphics_backend(two("set_graphics_backend"));
  root->on_clear_app_input_profile([&](const QString& package) { calls.push_back("clear_app_input_profile " + package); });
  ASSERT_TRUE(QMetaObject::invokeMethod(item("ControlsPage"), "act", Q_ARG(QVariant, 0), Q_ARG(QVariant, false)));
  ASSERT_TRUE(QMetaObject::invokeMethod(item("ControlsPage"), "act", Q_ARG(QVariant, 1), Q_ARG(QVariant, false)));
  ASSERT_TRUE(QMetaObject::invokeMethod(item("DeviceIdentityPage"), "select_identity_profile",
                                        Q_ARG(QString, QStringLiteral("pixel9"))));
  ASSERT_TRUE(QMetaObject::invokeMethod(item("GraphicsPage"), "mode", Q_ARG(QVariant, QStringLiteral("host"))));
  EXPECT_EQ(calls, (std::vector<QString>{"clear_app_input_profile org.example.loaded",
                                         "assign_input_profile org.example.loaded p1",
                                         "set_app_device_identity org.example.loaded pixel9",
                                         "set_graphics_backend org.example.loaded host"}));
}

// Assistive technology reads the options list and the storage page as their texts, each labelled
// with what it shows; the app's icon and the hint bars answer for themselves.
TEST_F(ShellWindow, TheOptionsTextsAreTheirAccessibleLabels) {
  root->set_app_grid_rows({});
  root->set_settings_package(QStringLiteral("org.example.notes"));
  root->set_app_settings_open(true);
  root->set_option_page(QStringLiteral("storage"));
  settle();
  // A text is one text: what draws it inside it is not another.
  const auto texts = [&](const char* sheet) {
    std::vector<QString> out;
    const std::function<void(QQuickItem*)> visit = [&](QQuickItem* at) {
      if (at->objectName() == "app_icon" || at->objectName() == "hints") return;
      if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(at);
          face != nullptr && face->role() == QAccessible::StaticText) {
        out.push_back(face->text(QAccessible::Name));
        return;
      }
      for (QQuickItem* child : at->childItems()) visit(child);
    };
    visit(item(sheet));
    std::ranges::sort(out);
    return out;
  };
  std::vector<QString> list = {"org.example.notes", "org.example.notes", "SETTINGS", "DATA",
                               "Controls", "No profile", "Permissions", "Manage app permissions",
                               "Device identity", "Use global profile", "Graphics mode", "Auto",
                               "Storage", "—", "Clear data", "Reset saves & cached files",
                               "Uninstall", "Remove app from this device"};
  std::ranges::sort(list);
  EXPECT_EQ(texts("AppSettingsPage"), list);
  std::vector<QString> storage = {"Storage", "org.example.notes", "TOTAL USED", "—", "App files", "Installed package", "—",
                                  "Saved data", "Saves, profiles & settings", "—", "Cache",
                                  "Temporary & downloaded files", "—", "DEVICE STORAGE", "—", "free", "— / —",
                                  "Frees up automatically as you remove apps and cached files.", "Clear data"};
  std::ranges::sort(storage);
  EXPECT_EQ(texts("StoragePage"), storage);
}

TEST(ColourSchemeGlobal, WithoutAPlatformSchemeTheBrushIsWhite) {
  TestRoot root;
  auto probe = testing::make_qml(*root.window, R"(
      import QtQuick
      import Korvo.Launcher
      QtObject {
          readonly property color background: ColourScheme.scheme_background
          readonly property int scheme: ColourScheme.color_scheme
      })");
  EXPECT_EQ(probe->property("background").value<QColor>(), QColor("#ffffff"));
  EXPECT_EQ(probe->property("scheme").toInt(), int(ColourScheme::Scheme::Unknown));
  EXPECT_EQ(scheme_background_for(ColourScheme::Scheme::Dark), QColor("#000000"));
  EXPECT_EQ(scheme_background_for(ColourScheme::Scheme::Light), QColor("#ffffff"));
}

}  // namespace
}  // namespace korvo::launcher
