#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "app_state.hpp"
#include "file_chooser.hpp"
#include "qml_probe.hpp"
#include "test_app.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {
namespace {

using testing::one_turn;
using testing::spin_until;

// The root window shown on the offscreen platform with the tiles given, and every callback the
// grid raises written down.
class GridView : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = launcher_window_window(*root_.window);
    for (const char* callback : {"launch_app", "open_app_settings", "stop_app", "open_app_permissions",
                                 "refresh_app_settings", "app_grid_filter", "install_from_files"})
      record(callback);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }

  void record(const std::string& callback) {
    const auto note = [this, callback](QString argument = {}) { calls_.push_back(callback + ":" + argument.toStdString()); };
    if (callback == "launch_app") root_->on_launch_app(note);
    if (callback == "open_app_settings") root_->on_open_app_settings(note);
    if (callback == "stop_app") root_->on_stop_app(note);
    if (callback == "open_app_permissions") root_->on_open_app_permissions(note);
    if (callback == "refresh_app_settings") root_->on_refresh_app_settings(note);
    if (callback == "app_grid_filter") root_->on_app_grid_filter(note);
    if (callback == "install_from_files") root_->on_install_from_files([note] { note(); });
  }

  // Tiles named after their package, with the flags given ("r" running, "s" stopping, "l" starting,
  // "n" no ABI).
  void publish(const std::vector<std::pair<std::string, std::string>>& tiles) {
    AppGridPublication publication;
    for (const auto& [package, flags] : tiles)
      publication.entries.push_back({.package_name = package,
                                     .display_name = package,
                                     .running = flags.find('r') != std::string::npos,
                                     .stopping = flags.find('s') != std::string::npos,
                                     .launching = flags.find('l') != std::string::npos,
                                     .no_abi = flags.find('n') != std::string::npos,
                                     .initial = package.substr(0, 1),
                                     .accent_colour = {10, 20, 30}});
    apply_app_grid(*root_.window, state_, std::move(publication));
    settle();
  }
  void publish_count(int count) {
    std::vector<std::pair<std::string, std::string>> tiles;
    for (int i = 0; i < count; ++i) tiles.emplace_back("app" + std::to_string(i), "");
    publish(tiles);
  }
  // The positioners place their children when polished, which a loaded machine can put off past
  // a few turns; what follows a frame (hover under a moved pointer) comes with the next one.
  void settle() {
    for (int i = 0; i < 4; ++i) one_turn();
    EXPECT_TRUE(QQuickTest::qWaitForPolish(window_));
    QSignalSpy swapped(window_, &QQuickWindow::frameSwapped);
    window_->update();
    EXPECT_TRUE(swapped.wait(5000));
    one_turn();
    EXPECT_TRUE(QQuickTest::qWaitForPolish(window_));
  }

  // By object name through the visual tree, depth first.
  static void collect(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& found) {
    if (item->objectName() == name) found.push_back(item);
    for (QQuickItem* child : item->childItems()) collect(child, name, found);
  }
  std::vector<QQuickItem*> find_all(const QString& name, QQuickItem* from = nullptr) {
    std::vector<QQuickItem*> found;
    collect(from ? from : window_->contentItem(), name, found);
    return found;
  }
  QQuickItem* find(const QString& name, QQuickItem* from = nullptr) {
    const auto found = find_all(name, from);
    return found.empty() ? nullptr : found.front();
  }
  // What a conditional part holds, or nothing.
  QQuickItem* part(const QString& name, QQuickItem* from = nullptr) {
    QQuickItem* loader = find(name, from);
    return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
  }
  // The tiles, by app index.
  std::vector<QQuickItem*> tiles() {
    std::vector<QQuickItem*> out;
    for (QQuickItem* loader : find_all("AppTile")) {
      auto* tile = loader->property("item").value<QQuickItem*>();
      if (tile == nullptr) continue;
      const int index = tile->property("app_index").toInt();
      if (index >= int(out.size())) out.resize(std::size_t(index) + 1, nullptr);
      out[std::size_t(index)] = tile;
    }
    return out;
  }
  QPointF centre_of(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }
  void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(window_, button, {}, centre_of(item).toPoint());
    settle();
  }
  void click_at(QPoint at) {
    QTest::mouseClick(window_, Qt::LeftButton, {}, at);
    settle();
  }
  void hover(QQuickItem* item) {
    QTest::mouseMove(window_, centre_of(item).toPoint());
    settle();
  }
  void key(Qt::Key key) {
    QTest::keyClick(window_, key);
    settle();
  }
  QString badge(QQuickItem* tile) {
    auto* text = part("AppTileStatusBadge", tile);
    return text ? text->property("text").toString() : QString();
  }

  TestRoot root_;
  LauncherAppState state_;
  AppGridPublication grid_;
  QQuickWindow* window_ = nullptr;
  std::vector<std::string> calls_;
};

TEST_F(GridView, TilesFillRowsOfTheColumnsThatFitCentredInTheArea) {
  // 288 rail + 64 + 900: five columns.
  window_->setWidth(1252);
  publish_count(7);
  EXPECT_EQ(root_.window->property("grid_columns"), QVariant());  // the shell's, not the root's
  auto* grid = part("AppGrid");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->property("content_width").toDouble(), 5 * 148 + 4 * 22);
  const auto all = tiles();
  ASSERT_EQ(all.size(), 7u);
  auto* column = find("column", grid);
  const auto at = [&](int i) { return all[std::size_t(i)]->mapToItem(column, QPointF(0, 0)).toPoint(); };
  EXPECT_EQ(at(0), QPoint(0, 12));
  EXPECT_EQ(at(4), QPoint(4 * 170, 12));
  EXPECT_EQ(at(5), QPoint(0, 12 + 210));
  EXPECT_EQ(at(6), QPoint(170, 12 + 210));
  EXPECT_EQ(column->height(), 108 + 210 * 2);
  EXPECT_DOUBLE_EQ(column->x(), (grid->width() - (5 * 148 + 4 * 22)) / 2);
  // The last row's empty cells keep their slots, 0 px tall.
  int empty_cells = 0;
  std::vector<QQuickItem*> items;
  collect(column, "", items);
  for (QQuickItem* cell : items)
    if (cell->property("column_number").isValid() && cell->height() == 0 && cell->width() == 148) ++empty_cells;
  EXPECT_EQ(empty_cells, 3);

  // One app: one column whatever the width, centred.
  publish_count(1);
  EXPECT_EQ(grid->property("content_width").toDouble(), 148);
  EXPECT_EQ(column->height(), 318);

  // A page narrower than the column: the block starts at the content's left edge, and scrolling
  // sideways reaches its right one.
  window_->setWidth(300);
  settle();
  auto* scroll = find("scroll_area", grid);
  ASSERT_LT(scroll->width(), 148);
  EXPECT_LT(grid->property("content_x").toDouble(), 0);
  EXPECT_EQ(column->x(), 0);
  EXPECT_EQ(scroll->property("contentWidth").toDouble(), 148);
  scroll->setProperty("contentX", 148 - scroll->width());
  settle();
  EXPECT_DOUBLE_EQ(tiles()[0]->mapToItem(scroll, QPointF(148, 0)).x(), scroll->width());
}

TEST_F(GridView, TheStatusLineSaysTheFirstStateThatHolds) {
  publish({{"a", ""}, {"b", "rs"}, {"c", "lr"}, {"d", "r"}, {"e", "n"}, {"f", "ls"}});
  const auto all = tiles();
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(badge(all[0]), "");
  EXPECT_EQ(part("AppTileSecondaryLayer", all[0]), nullptr);
  EXPECT_EQ(badge(all[1]), "Stopping\u2026");
  EXPECT_EQ(badge(all[2]), "Starting\u2026");
  EXPECT_EQ(badge(all[3]), "Running");
  EXPECT_EQ(badge(all[4]), "No ABI");
  EXPECT_EQ(badge(all[5]), "Stopping\u2026");
  const auto colour = [&](int i) { return find("AppTileStatusBadge", all[std::size_t(i)])->property("item").value<QQuickItem*>()->property("color").value<QColor>(); };
  EXPECT_EQ(colour(1), QColor("#e0726d"));
  EXPECT_EQ(colour(2), QColor("#e0b24d"));
  EXPECT_EQ(colour(3), QColor("#5fd08a"));
  EXPECT_EQ(colour(4), QColor("#e0726d"));
  // Starting and stopping dim the icon; the name is the record's.
  EXPECT_TRUE(find("icon", all[2])->property("dimmed").toBool());
  EXPECT_FALSE(find("icon", all[3])->property("dimmed").toBool());
  EXPECT_EQ(find("name", all[3])->property("text").toString(), "d");

  // A run state that comes and goes changes the status line in place: its parts are the ones the
  // first state made, hidden while the app is idle.
  QQuickItem* layer = part("AppTileSecondaryLayer", all[1]);
  ASSERT_NE(layer, nullptr);
  for (const char* flags : {"", "l", "", "s"}) {
    publish({{"a", ""}, {"b", flags}, {"c", "lr"}, {"d", "r"}, {"e", "n"}, {"f", "ls"}});
    EXPECT_EQ(part("AppTileSecondaryLayer", tiles()[1]), layer) << flags;
    EXPECT_EQ(layer->isVisible(), *flags != 0) << flags;
  }
  EXPECT_EQ(badge(tiles()[1]), "Stopping\u2026");
}

TEST_F(GridView, PointerSelectionLaunchAndOptions) {
  publish_count(3);
  auto all = tiles();
  const int serial = root_->selection_serial();
  hover(all[2]);
  EXPECT_EQ(std::pair(root_->focus_zone(), root_->selected_app_index()), std::pair(1, 2));
  EXPECT_EQ(root_->selection_serial(), serial);  // hovering never scrolls
  EXPECT_TRUE(all[2]->property("highlighted").toBool());

  // Desktop mode: a click launches, the right button opens the options.
  click(all[1]);
  click(all[0], Qt::RightButton);
  EXPECT_EQ(calls_, (std::vector<std::string>{"launch_app:app1", "open_app_settings:app0"}));
  EXPECT_FALSE(root_->app_menu_open());

  // Without it the first click selects (the rail holding the focus) and the next one launches.
  calls_.clear();
  root_->set_desktop_mode(false);
  settle();
  root_->set_focus_zone(0);
  click(all[1]);
  EXPECT_EQ(std::pair(root_->focus_zone(), root_->selected_app_index()), std::pair(1, 1));
  EXPECT_TRUE(calls_.empty());
  click(all[1]);
  EXPECT_EQ(calls_, std::vector<std::string>{"launch_app:app1"});

  // The options view's app stays lit while another tile is selected.
  root_->set_settings_package("app0");
  settle();
  EXPECT_TRUE(all[0]->property("highlighted").toBool());
}

// Whatever covers the grid takes the pointer: hover, a press and release of any button and the
// wheel over a tile under it reach neither the tile nor the grid. Each cover stands on its own
// (a sheet without the options view under it, so that view's scrim hides nothing), over a tile
// under the scrim and one under the sheets' panel. Nothing is launched or opened, the selection
// and the scroll stay, the options view keeps its app's header and the app menu its app.
// One case a cover, so that each stays far inside its time bound on a loaded machine.
class GridViewCover : public GridView, public ::testing::WithParamInterface<const char*> {};

TEST_P(GridViewCover, NothingUnderItSeesThePointer) {
  struct Cover {
    std::string name;
    std::function<void(bool)> show;
    // The gamepad presentation, where the right button opens the app menu.
    bool gamepad = false;
    // The gestures that close it (a dialog's backdrop on a left click, the menu's on any press),
    // after which the tile under the pointer is the grid's again.
    const char* closed_by = "";
  };
  LauncherWindow& r = *root_.window;
  // A sheet shown by itself, its own binding to the options view's page broken.
  const auto sheet = [&](const char* name, const char* flag) {
    return [this, name, flag](bool on) { find(name)->setProperty(flag, on); };
  };
  const auto picker_open = [&] { return find("FileChooserDialog") != nullptr; };
  const std::vector<Cover> covers = {
      {"options view", [&](bool on) { r.set_app_settings_open(on); }},
      {"sheet over the options view",
       [&](bool on) {
         r.set_app_settings_open(on);
         r.set_option_page(on ? "graphics" : "");
       }},
      {"controls sheet", sheet("ControlsPage", "sheet_open")},
      {"permissions sheet", sheet("PermissionsPage", "sheet_open")},
      {"identity sheet", sheet("AppDeviceIdentityPage", "sheet_open")},
      {"graphics sheet", sheet("GraphicsPage", "sheet_open")},
      {"storage sheet", sheet("StoragePage", "open")},
      {"confirmation", [&](bool on) { r.set_confirm_open(on); }, false, "left"},
      {"error", [&](bool on) { r.set_error_open(on); }, false, "left"},
      {"archive dialog", [&](bool on) { r.set_archive_dialog_open(on); }, false, "left"},
      {"installing overlay",
       [&](bool on) {
         AppGridPublication publication = grid_;
         publication.installing = on;
         apply_app_grid(r, state_, std::move(publication));
       }},
      {"file picker",
       [&](bool on) {
         if (on) pick_package_file(r, [](std::optional<std::filesystem::path>) {});
         else if (picker_open()) QTest::keyClick(window_, Qt::Key_Escape);
         ASSERT_TRUE(spin_until([&] { return picker_open() == on; }));
       }},
      {"app menu",
       [&](bool on) {
         r.set_app_menu_kind("app");
         r.set_app_menu_open(on);
       },
       true, "press"},
      {"switcher",
       [&](bool on) {
         r.set_switcher_open(on);
         ASSERT_TRUE(spin_until([&] { return (part("SwitcherOverlay") != nullptr) == on; }));
       },
       true},
  };
  struct Gesture {
    const char* name;
    std::function<void(QPoint)> at;
  };
  ulong wheel_time = 1000;
  const std::vector<Gesture> gestures = {
      {"hover", [&](QPoint at) { QTest::mouseMove(window_, at); }},
      {"left press", [&](QPoint at) { QTest::mouseClick(window_, Qt::LeftButton, {}, at); }},
      {"right press", [&](QPoint at) { QTest::mouseClick(window_, Qt::RightButton, {}, at); }},
      {"middle press", [&](QPoint at) { QTest::mouseClick(window_, Qt::MiddleButton, {}, at); }},
      {"wheel",
       [&](QPoint at) {
         QTest::mouseMove(window_, at);
         // A turn of the wheel needs time since the last one to scroll.
         for (int notch = 0; notch < 3; ++notch) {
           QWheelEvent turn(at, window_->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                            false);
           turn.setTimestamp(wheel_time += 50);
           QGuiApplication::sendEvent(window_, &turn);
         }
       }},
  };
  for (int i = 0; i < 40; ++i)
    grid_.entries.push_back({.package_name = "org.App" + std::to_string(i), .display_name = "App " + std::to_string(i), .initial = "A"});
  grid_.entries[0].display_name = "Alpha";
  apply_app_grid(r, state_, grid_);
  settle();
  const auto chosen = std::ranges::find(covers, std::string(GetParam()), &Cover::name);
  ASSERT_NE(chosen, covers.end()) << GetParam();
  for (const Cover& cover : std::span(chosen, 1))
    for (const Gesture& gesture : gestures)
      // One tile under the panel of the sheets 440 px wide, one left of it.
      for (std::size_t index : {1, 4}) {
        SCOPED_TRACE(cover.name + ", " + gesture.name + " on tile " + std::to_string(index));
        r.set_desktop_mode(!cover.gamepad);
        settle();
        const auto all = tiles();
        ASSERT_GE(all.size(), 5u);
        ASSERT_GT(centre_of(all[4]).x(), window_->width() - 440);
        ASSERT_LT(centre_of(all[1]).x(), window_->width() - 440);
        QQuickItem* tile = all[index];
        QQuickItem* scroll = find("scroll_area", part("AppGrid"));
        hover(all[0]);
        QTest::mouseMove(window_, QPoint(2, 2));
        r.set_settings_package("org.App0");
        r.set_confirm_package("org.App0");
        cover.show(true);
        settle();
        gesture.at(centre_of(tile).toPoint());
        settle();
        EXPECT_EQ(calls_, std::vector<std::string>{});
        EXPECT_FALSE(scroll->property("moving").toBool());
        EXPECT_EQ(scroll->property("contentY").toDouble(), 0);
        EXPECT_EQ(r.confirm_package().toStdString(), "org.App0");
        if (*cover.closed_by && std::string(gesture.name).find(cover.closed_by) != std::string::npos) {
          EXPECT_FALSE(cover.name == "app menu" ? r.app_menu_open() : r.confirm_open() || r.error_open() || r.archive_dialog_open());
        } else {
          EXPECT_EQ(std::pair(r.focus_zone(), r.selected_app_index()), std::pair(1, 0));
          EXPECT_EQ(find("title", find("AppSettingsPage"))->property("text").toString().toStdString(), "Alpha");
          EXPECT_EQ(r.app_menu_open(), cover.name == "app menu");
        }
        // Off the tiles before the cover goes, so the grid does not meet the pointer on its way out.
        QTest::mouseMove(window_, QPoint(2, 2));
        settle();
        cover.show(false);
        r.set_confirm_open(false);
        r.set_error_open(false);
        r.set_archive_dialog_open(false);
        r.set_app_menu_open(false);
        settle();
        calls_.clear();
        // A grid that scrolled is made again for the next case, at its top.
        if (scroll->property("moving").toBool() || scroll->property("contentY").toDouble() != 0) {
          apply_app_grid(r, state_, {});
          settle();
          apply_app_grid(r, state_, grid_);
          settle();
        }
      }
}

INSTANTIATE_TEST_SUITE_P(EachCover, GridViewCover,
                         ::testing::Values("options view", "sheet over the options view", "controls sheet",
                                           "permissions sheet", "identity sheet", "graphics sheet", "storage sheet",
                                           "confirmation", "error", "archive dialog", "installing overlay",
                                           "file picker", "app menu", "switcher"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::ranges::replace(name, ' ', '_');
                           return name;
                         });

// The file picker keeps the keys while it is open: an error dialog that opens under it, which
// gives the keys back to the shell as it opens, leaves them with the picker. Escape closes the
// picker first, then the dialog.
TEST_F(GridView, TheFilePickerKeepsTheKeysWhenADialogOpensUnderIt) {
  publish_count(2);
  std::vector<std::optional<std::filesystem::path>> answers;
  pick_package_file(*root_.window, [&](std::optional<std::filesystem::path> chosen) { answers.push_back(chosen); });
  ASSERT_TRUE(spin_until([&] { return find("FileChooserDialog") != nullptr; }));
  root_->set_error_open(true);
  settle();
  key(Qt::Key_Escape);
  ASSERT_TRUE(spin_until([&] { return find("FileChooserDialog") == nullptr; }));
  EXPECT_EQ(answers, std::vector<std::optional<std::filesystem::path>>{std::nullopt});
  EXPECT_TRUE(root_->error_open());
  key(Qt::Key_Escape);
  EXPECT_FALSE(root_->error_open());
}

TEST_F(GridView, TheAppMenuOffersItsItemsByRunStateAndActs) {
  root_->set_desktop_mode(false);
  publish({{"idle", ""}, {"runs", "r"}, {"halts", "rs"}});
  auto all = tiles();
  const auto enabled_items = [&] {
    std::string states;
    for (const char* name : {"AppMenuOpenItem", "AppMenuStopItem", "AppMenuPermissionsItem", "AppMenuOptionsItem",
                             "AppMenuSettingsItem", "AppMenuClearDataItem", "AppMenuUninstallItem"}) {
      QQuickItem* item = find(name);
      states += item == nullptr ? '-' : item->isEnabled() ? '1' : '0';
    }
    return states;
  };
  struct Case {
    int tile;
    const char* states;
  };
  for (const Case& c : {Case{0, "1011111"}, Case{1, "1111100"}, Case{2, "1011100"}}) {
    click(all[std::size_t(c.tile)], Qt::RightButton);
    ASSERT_TRUE(root_->app_menu_open());
    EXPECT_EQ(root_->app_menu_kind(), "app");
    EXPECT_EQ(enabled_items(), c.states) << c.tile;
    EXPECT_EQ(find("AppMenuUninstallExtraItem"), nullptr);
    // The backdrop closes it; so does a click on a disabled row.
    click_at(QPoint(5, 5));
    EXPECT_FALSE(root_->app_menu_open());
  }

  // Opened at the pointer, within 8 px of the window's right and bottom edges.
  click(all[1], Qt::RightButton);
  auto* panel = find("panel");
  const QPointF pointer = centre_of(all[1]);
  EXPECT_EQ(panel->position(), pointer);
  root_->set_app_menu_x(window_->width());
  root_->set_app_menu_y(window_->height());
  settle();
  EXPECT_EQ(panel->position(), QPointF(window_->width() - 208, window_->height() - 324 - 8));
  root_->set_app_menu_x(0);
  root_->set_app_menu_y(0);
  settle();
  EXPECT_EQ(panel->position(), QPointF(8, 8));

  click(find("AppMenuStopItem"));
  EXPECT_FALSE(root_->app_menu_open());
  EXPECT_EQ(calls_, std::vector<std::string>{"stop_app:runs"});

  // Clear Data stages the confirmation for the package the menu named.
  click(all[0], Qt::RightButton);
  click(find("AppMenuClearDataItem"));
  EXPECT_EQ(std::tuple(root_->app_menu_open(), root_->confirm_action(), root_->confirm_open(), root_->confirm_package()),
            std::tuple(false, QString("clear_data"), true, QString("idle")));
  root_->set_confirm_open(false);
  root_->set_confirm_action(QString());

  // Escape closes it and leaves the page as it was.
  click(all[0], Qt::RightButton);
  key(Qt::Key_Escape);
  EXPECT_FALSE(root_->app_menu_open());
  EXPECT_EQ(tiles().size(), 3u);

  // Opened while the search field has the keys, it takes them: what is typed filters nothing.
  calls_.clear();
  root_->set_search_focus_request(root_->search_focus_request() + 1);
  settle();
  ASSERT_TRUE(part("AppsToolbarKeyScope", find("AppSearchBox"))->hasActiveFocus());
  click(all[1], Qt::RightButton);
  ASSERT_TRUE(root_->app_menu_open());
  key(Qt::Key_X);
  key(Qt::Key_Escape);
  EXPECT_FALSE(root_->app_menu_open());
  EXPECT_EQ(calls_, std::vector<std::string>{});
}

TEST_F(GridView, SearchEditsFilterOnceEachAndTheKeysHandTheFocusBack) {
  publish_count(2);
  auto* box = find("AppSearchBox");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(part("AppSearchField", box), nullptr);
  // The keys on the rail's Settings entry, as the Settings page leaves them: the first click puts
  // them at the search box, as the keys would have brought them there.
  const auto keys_on_the_rail = [&] {
    root_->set_focus_zone(0);
    root_->set_rail_focus_index(3);
  };
  keys_on_the_rail();
  click(find("text_area", box));
  EXPECT_EQ(root_->search_focus_request(), 1);
  EXPECT_EQ(std::pair(root_->focus_zone(), root_->toolbar_focus_index()), std::pair(2, 0));
  auto* input = part("AppsToolbarKeyScope", box);
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(input->hasActiveFocus());
  // Selected text in the scheme's background, on the system's selection blue.
  auto scheme = testing::make_qml(
      *root_.window, "import QtQuick\nimport Korvo.Launcher\nQtObject { property color c: ColourScheme.scheme_background }");
  QQuickItem* field = find("input", input);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->property("selectedTextColor").value<QColor>(), scheme->property("c").value<QColor>());
  EXPECT_EQ(field->property("selectionColor").value<QColor>(), QColor("#0078d4"));
  QTest::keyClick(window_, 'R');
  QTest::keyClick(window_, 'a');
  settle();
  EXPECT_EQ(calls_, (std::vector<std::string>{"app_grid_filter:R", "app_grid_filter:Ra"}));
  EXPECT_EQ(root_->app_search_text(), "Ra");
  EXPECT_EQ(part("AppSearchField", box), nullptr);

  key(Qt::Key_Up);
  EXPECT_TRUE(input->hasActiveFocus());
  key(Qt::Key_Escape);
  EXPECT_FALSE(input->hasActiveFocus());
  EXPECT_EQ(root_->app_search_text(), "Ra");
  // A key activation focuses the input again; Return hands the focus back, the text kept.
  root_->set_search_focus_request(2);
  settle();
  EXPECT_TRUE(input->hasActiveFocus());
  key(Qt::Key_Return);
  EXPECT_FALSE(input->hasActiveFocus());
  EXPECT_EQ(root_->app_search_text(), "Ra");

  // A click on the input, which has the text, puts the keys at the box again; it takes the press
  // as ever (the keyboard, the cursor where the click was). Down then moves on to the grid, to the
  // tile selected, never along the rail.
  keys_on_the_rail();
  root_->set_selected_app_index(1);
  click(find("input", input));
  EXPECT_TRUE(input->hasActiveFocus());
  EXPECT_EQ(std::pair(root_->focus_zone(), root_->toolbar_focus_index()), std::pair(2, 0));
  EXPECT_EQ(find("input", input)->property("cursorPosition").toInt(), 2);
  key(Qt::Key_Down);
  EXPECT_FALSE(input->hasActiveFocus());
  EXPECT_EQ(std::pair(root_->focus_zone(), root_->selected_app_index()), std::pair(1, 1));
  EXPECT_EQ(root_->rail_focus_index(), 3);
  EXPECT_EQ(calls_.size(), 2u);

  // A tap does as a click.
  keys_on_the_rail();
  std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
  const QPoint middle = centre_of(find("input", input)).toPoint();
  QTest::touchEvent(window_, screen.get()).press(0, middle);
  QTest::touchEvent(window_, screen.get()).release(0, middle);
  settle();
  EXPECT_TRUE(input->hasActiveFocus());
  EXPECT_EQ(std::pair(root_->focus_zone(), root_->toolbar_focus_index()), std::pair(2, 0));

  // Typing puts the keys at the box too, however the input had them (it takes them as it is made
  // again on the Apps page's return, where the rail may still have the zone), and the results,
  // new, start at the first: Down goes there.
  keys_on_the_rail();
  QTest::keyClick(window_, 'c');
  settle();
  EXPECT_EQ(root_->app_search_text(), "Rac");
  EXPECT_EQ(std::pair(root_->focus_zone(), root_->selected_app_index()), std::pair(2, 0));
  key(Qt::Key_Down);
  EXPECT_EQ(std::pair(root_->focus_zone(), root_->selected_app_index()), std::pair(1, 0));
  EXPECT_EQ(root_->rail_focus_index(), 3);
}

// Where the window leaves the box no text area a finger can aim at (a phone held upright, 360 px),
// a click or a tap anywhere on it, its glyph too, starts the search as one in its text area does:
// the input takes the keyboard and the shell's keys go to the box. Where it has a text area, its
// glyph and its padding take a click and do nothing with it: the keys stay where they were.
TEST_F(GridView, TheSearchBoxTakesAPressAnywhereOnlyWhereItHasNoTextAreaToAimAt) {
  publish_count(2);
  auto* box = find("AppSearchBox");
  ASSERT_NE(box, nullptr);
  const auto keys_on_the_rail = [&] {
    root_->set_focus_zone(0);
    root_->set_rail_focus_index(3);
  };
  const auto glyph = [&] { return centre_of(find("search_icon", box)).toPoint(); };
  std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
  const auto tap = [&](QPoint at) {
    QTest::touchEvent(window_, screen.get()).press(0, at);
    QTest::touchEvent(window_, screen.get()).release(0, at);
    settle();
  };
  const auto search_started = [&](int request) {
    auto* input = part("AppsToolbarKeyScope", box);
    EXPECT_EQ(root_->search_focus_request(), request);
    EXPECT_EQ(std::pair(root_->focus_zone(), root_->toolbar_focus_index()), std::pair(2, 0));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->hasActiveFocus());
    key(Qt::Key_Escape);
  };

  window_->setWidth(360);
  settle();
  ASSERT_LT(find("text_area", box)->width(), 44);
  {
    SCOPED_TRACE("a click on the glyph, the first");
    keys_on_the_rail();
    click_at(glyph());
    ASSERT_NO_FATAL_FAILURE(search_started(1));
  }
  {
    SCOPED_TRACE("a tap on the glyph");
    keys_on_the_rail();
    tap(glyph());
    ASSERT_NO_FATAL_FAILURE(search_started(2));
  }
  {
    SCOPED_TRACE("a click on the padding");
    keys_on_the_rail();
    click_at(box->mapToScene(QPointF(box->width() - 4, box->height() / 2)).toPoint());
    ASSERT_NO_FATAL_FAILURE(search_started(3));
  }

  window_->setWidth(1280);
  settle();
  ASSERT_GE(find("text_area", box)->width(), 44);
  auto* input = part("AppsToolbarKeyScope", box);
  ASSERT_NE(input, nullptr);
  {
    SCOPED_TRACE("the glyph and the padding beside the input that has the keys");
    click(find("input", input));
    QTest::keyClick(window_, 'R');
    settle();
    ASSERT_TRUE(input->hasActiveFocus());
    click_at(glyph());
    tap(glyph());
    click_at(box->mapToScene(QPointF(box->width() - 4, box->height() / 2)).toPoint());
    EXPECT_TRUE(input->hasActiveFocus());
    QTest::keyClick(window_, 'a');
    settle();
    EXPECT_EQ(root_->app_search_text(), "Ra");
  }
  {
    SCOPED_TRACE("the glyph and the padding with the keys on the rail");
    key(Qt::Key_Escape);
    keys_on_the_rail();
    click_at(glyph());
    tap(glyph());
    EXPECT_FALSE(input->hasActiveFocus());
    EXPECT_EQ(std::pair(root_->focus_zone(), root_->rail_focus_index()), std::pair(0, 3));
    EXPECT_EQ(root_->search_focus_request(), 3);
  }
}

TEST_F(GridView, EmptyStateAndOverlays) {
  publish_count(0);
  auto* empty = part("AppEmptyState");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(part("AppGrid"), nullptr);
  const auto texts = [&] {
    return std::pair(find("title", empty)->property("text").toString(), find("hint", empty)->property("text").toString());
  };
  EXPECT_EQ(texts(), std::pair(QString("No apps installed"), QString("Click Install or drop an APK, XAPK, APKM, or App Bundle")));
  root_->set_desktop_mode(false);
  settle();
  EXPECT_EQ(texts().second, "Choose Install to add an APK, XAPK, APKM, or App Bundle");
  root_->set_app_search_text("zz");
  settle();
  EXPECT_EQ(texts(), std::pair(QString("No matching apps"), QString("No installed apps match your search")));

  apply_app_grid(*root_.window, state_, {.installing = true});
  settle();
  auto* installing = part("InstallingOverlay");
  ASSERT_NE(installing, nullptr);
  EXPECT_EQ(find("label", installing)->property("text").toString(), "Installing\u2026");
  apply_app_grid(*root_.window, state_, {.message = "Installing Racer.apk\u2026", .installing = true});
  settle();
  EXPECT_EQ(find("label", installing)->property("text").toString(), "Installing Racer.apk\u2026");
  // It takes the clicks meant for the page beneath.
  click(find("install_button"));
  EXPECT_TRUE(calls_.empty());
  apply_app_grid(*root_.window, state_, {});
  settle();
  click(find("install_button"));
  EXPECT_EQ(calls_, std::vector<std::string>{"install_from_files:"});

  root_->set_drop_overlay_shown(true);
  settle();
  auto* drop = part("DropToInstallOverlay");
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(find("title", drop)->property("text").toString(), "Drop To Install");
}

TEST_F(GridView, AKeySelectionScrollsItsRowIntoViewAndHoverNeverDoes) {
  window_->setHeight(800);
  publish_count(40);
  auto* grid = part("AppGrid");
  auto* scroll = find("scroll_area", grid);
  const int columns = grid->property("columns").toInt();
  const double visible = scroll->height();
  const auto focus_tile = [&](int index) {
    root_->set_focus_zone(1);
    root_->set_selected_app_index(index);
    root_->set_selection_serial(root_->selection_serial() + 1);
    settle();
    return scroll->property("contentY").toDouble();
  };
  const int last_row = (40 - 1) / columns;
  // Below the view: the row and its gap end at the visible bottom.
  EXPECT_DOUBLE_EQ(focus_tile(columns * 3), 12 + 210 * 3 + 210 - visible);
  // The last row: never past the end of the content.
  EXPECT_DOUBLE_EQ(focus_tile(39), std::min(108.0 + 210 * (last_row + 1) - visible, 12 + 210.0 * last_row + 210 - visible));
  // Above the view: its top at the visible top.
  EXPECT_DOUBLE_EQ(focus_tile(columns), 12 + 210);
  const double kept = focus_tile(columns + 1);
  EXPECT_DOUBLE_EQ(kept, 12 + 210);
  hover(tiles()[std::size_t(columns * 2)]);
  EXPECT_DOUBLE_EQ(scroll->property("contentY").toDouble(), kept);
}

// A list of thousands: only the rows in view and a few beside them have tiles, wherever the keys
// and the pointer take the view, and each tile shows the app its place holds.
TEST_F(GridView, OnlyTheRowsNearTheViewHaveTilesAndEachShowsItsPlacesApp) {
  window_->setHeight(800);
  constexpr int count = 3000;
  publish_count(count);
  auto* grid = part("AppGrid");
  auto* scroll = find("scroll_area", grid);
  auto* column = find("column", grid);
  const int columns = grid->property("columns").toInt();
  const int rows = (count + columns - 1) / columns;
  EXPECT_EQ(column->height(), 108 + 210 * rows);
  const std::size_t most = std::size_t(columns) * std::size_t(scroll->height() / 210 + 6);
  // Every tile made stands at its app's place and shows it.
  const auto check_tiles = [&](const char* where) {
    std::size_t made = 0;
    for (QQuickItem* loader : find_all("AppTile")) {
      auto* tile = loader->property("item").value<QQuickItem*>();
      if (tile == nullptr) continue;
      ++made;
      const int index = tile->property("app_index").toInt();
      EXPECT_EQ(tile->mapToItem(column, QPointF(0, 0)).toPoint(), QPoint(170 * (index % columns), 12 + 210 * (index / columns)))
          << where << " " << index;
      EXPECT_EQ(find("name", tile)->property("text").toString().toStdString(), "app" + std::to_string(index)) << where;
    }
    EXPECT_GT(made, 0u) << where;
    EXPECT_LE(made, most) << where;
  };
  check_tiles("at the top");
  const auto focus_tile = [&](int index) {
    root_->set_focus_zone(1);
    root_->set_selected_app_index(index);
    root_->set_selection_serial(root_->selection_serial() + 1);
    settle();
  };
  // The last tile, then the keys from there: the view follows and the selected tile is lit.
  focus_tile(count - 1);
  EXPECT_DOUBLE_EQ(scroll->property("contentY").toDouble(), 12.0 + 210 * rows - scroll->height());
  check_tiles("at the end");
  key(Qt::Key_Up);
  key(Qt::Key_Left);
  const int selected = count - 1 - columns - 1;
  EXPECT_EQ(root_->selected_app_index(), selected);
  QQuickItem* lit = tiles()[std::size_t(selected)];
  ASSERT_NE(lit, nullptr);
  EXPECT_TRUE(lit->property("highlighted").toBool());
  // A row in the middle, scrolled to by hand: hovering its tile selects that tile's app.
  scroll->setProperty("contentY", 210.0 * (rows / 2));
  settle();
  check_tiles("in the middle");
  const int middle = (rows / 2 + 1) * columns + 1;
  ASSERT_NE(tiles()[std::size_t(middle)], nullptr);
  hover(tiles()[std::size_t(middle)]);
  EXPECT_EQ(root_->selected_app_index(), middle);
  click(tiles()[std::size_t(middle)]);
  EXPECT_EQ(calls_, std::vector<std::string>{"launch_app:app" + std::to_string(middle)});
  // Back to the first row, its top at the visible top.
  focus_tile(0);
  EXPECT_DOUBLE_EQ(scroll->property("contentY").toDouble(), 12);
  check_tiles("back at the top");
}

// Texts from outside drawn outside the tiles keep the order of their letters: an override in
// an error or a file's name draws as the letters it holds, not as what they spell backwards.
TEST_F(GridView, DirectionControlsInTheDialogAndTheOverlayDrawNothing) {
  publish_count(1);
  struct Case {
    const char* place;
    const char* label;
    std::function<void(const QString&)> show;
  };
  const std::vector<Case> cases = {
      {"ErrorDialog", "message",
       [&](const QString& text) {
         root_->set_error_message(text);
         root_->set_error_open(true);
       }},
      {"InstallingOverlay", "label",
       [&](const QString& text) { apply_app_grid(*root_.window, state_, {.message = text, .installing = true}); }},
  };
  for (const Case& c : cases) {
    // What the label draws, cut out of the window.
    const auto drawn = [&](const QString& text) {
      c.show(text);
      settle();
      QQuickItem* label = find(c.label, part(c.place));
      EXPECT_NE(label, nullptr) << c.place;
      if (label == nullptr) return QImage();
      const QRectF box = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
      return window_->grabWindow().copy(box.toAlignedRect());
    };
    const QImage spoofed = drawn("Error: cannot launch \u202Ekpa.live");
    EXPECT_EQ(find(c.label, part(c.place))->property("text").toString().toStdString(), "Error: cannot launch kpa.live")
        << c.place;
    const QImage plain = drawn("Error: cannot launch kpa.live");
    const QImage reversed = drawn("Error: cannot launch evil.apk");
    EXPECT_TRUE(spoofed == plain) << c.place << ": the override reordered the text";
    EXPECT_FALSE(plain == reversed) << c.place;
    std::filesystem::create_directories(KORVO_BINARY_DIR "/test-screens");
    spoofed.save(QString(KORVO_BINARY_DIR "/test-screens/direction-controls-%1.png").arg(c.place));
    root_->set_error_open(false);
    apply_app_grid(*root_.window, state_, {});
  }
}

}  // namespace
}  // namespace korvo::launcher
