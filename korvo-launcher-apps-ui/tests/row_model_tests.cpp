/*
 * Checks the list models that LauncherWindow publishes to QML, both through a live Repeater and by
 * reading roles directly. Each case builds its own TestRoot, publishes rows with a set_..._rows
 * call and looks at what the model or the QML items did in response. The same model object has to
 * outlive every publication, since spies and delegates stay attached to it while later rows
 * arrive.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>

#include "launcher_window.hpp"
#include "qml_probe.hpp"
#include "test_app.hpp"

namespace korvo::launcher {
namespace {

// The package follows from the name ("a" gives org.example.a) and the accent is fixed, so two rows
// are equal exactly when their names are. A case changes a row just by changing its name.
std::vector<AppTileData> tiles(std::initializer_list<const char*> names) {
  std::vector<AppTileData> rows;
  for (const char* name : names)
    rows.push_back({.name = name, .package = QStringLiteral("org.example.%1").arg(name), .accent = QColor(1, 2, 3)});
  return rows;
}

// A repeater over the grid's rows, as the grid's page uses one; each delegate keeps a mark of
// its own that a new delegate would not have.
struct Repeated {
  // Owns the Repeater and, through it, the delegates: pointers from delegate() are borrowed.
  // Declare it after the TestRoot, so that it is destroyed before the window its bindings read.
  std::unique_ptr<QObject> item;
  QQuickItem* delegate(int i) {
    QQuickItem* found = nullptr;
    // itemAt is called by name through the meta-object; for an index past the last row it gives
    // null, which the shrinking step relies on.
    QMetaObject::invokeMethod(item->findChild<QObject*>("repeater"), "itemAt", Q_RETURN_ARG(QQuickItem*, found),
                              Q_ARG(int, i));
    return found;
  }
};

Repeated repeated(LauncherWindow& root) {
  return {testing::make_qml(root, R"(
      import QtQuick
      import Korvo.Launcher
      Item {
          Repeater {
              objectName: "repeater"
              model: LauncherWindow.app_grid_rows
              delegate: Item {
                  required property var model
                  readonly property string name: model.name
                  // "package" is a reserved word of JavaScript: the role is read through model.
                  readonly property string app_package: model.package
                  property int mark: 0
              }
          }
      })")};
}

TEST(RowModel, DelegatesSurviveRepublicationAndOnlyChangedRowsSignal) {
  TestRoot root;
  auto grid = repeated(*root.window);
  root->set_app_grid_rows(tiles({"a", "b", "c"}));
  std::vector<QQuickItem*> first;
  for (int i = 0; i < 3; ++i) {
    first.push_back(grid.delegate(i));
    ASSERT_NE(first.back(), nullptr);
    // Marks run from 1 to 3, never the default 0, so a rebuilt delegate shows even if it landed at
    // an old address.
    first.back()->setProperty("mark", i + 1);
  }
  // Attached after the first publication, so the rows inserted there are outside its count.
  QSignalSpy changed(root->app_grid_rows(), &QAbstractItemModel::dataChanged);

  // Equal rows: nothing moves, nothing signals.
  root->set_app_grid_rows(tiles({"a", "b", "c"}));
  EXPECT_EQ(changed.count(), 0);

  // Longer, with the second row changed: the three delegates stay, the second shows its new
  // record, two come at the end.
  root->set_app_grid_rows(tiles({"a", "B", "c", "d", "e"}));
  // The count is cumulative: 0 after the equal rows, then 1 here, with row 1 as both ends of the
  // changed range.
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(grid.delegate(i), first[std::size_t(i)]) << i;
    EXPECT_EQ(grid.delegate(i)->property("mark").toInt(), i + 1);
  }
  EXPECT_EQ(grid.delegate(1)->property("name").toString(), "B");
  EXPECT_EQ(grid.delegate(4)->property("app_package").toString(), "org.example.e");
  EXPECT_EQ(root->app_grid_rows()->count(), 5);

  // Shorter: the rows past the end go, the others stay.
  root->set_app_grid_rows(tiles({"a", "B"}));
  EXPECT_EQ(grid.delegate(2), nullptr);
  EXPECT_EQ(grid.delegate(0), first[0]);
  EXPECT_EQ(grid.delegate(1), first[1]);
}

TEST(RowModel, RolesAreTheRecordsFieldsInOrderAndImagesTheirProviderUrl) {
  TestRoot root;
  QStringList roles;
  const auto names = root->extension_rows()->roleNames();
  // roleNames() is an unordered hash, so the order comes from walking role numbers upwards. The
  // walk stops at the first gap, and a missing number would cut the list short.
  for (int role = Qt::UserRole + 1; names.contains(role); ++role) roles << QString::fromUtf8(names[role]);
  EXPECT_EQ(roles, QStringList({"display_name", "extension_id", "initial", "status_text", "action_id", "action_label",
                                "status_detail", "version", "installed", "installing", "live_enabled", "running"}));

  QImage image(4, 4, QImage::Format_RGBA8888);
  image.fill(Qt::red);
  const UiImage icon(image);
  root->set_switcher_rows({{.label = "All apps", .is_home = true}, {.label = "Racer", .app_id = "r", .icon = icon}});
  auto* model = root->switcher_rows();
  // Looks a role number up by its name; an unknown name would give 0, which is Qt::DisplayRole.
  const auto role = [&](const char* name) { return model->roleNames().key(name); };
  EXPECT_EQ(model->data(model->index(1), role("icon")).toString(), icon.url());
  EXPECT_EQ(model->data(model->index(0), role("icon")).toString(), "");
  EXPECT_EQ(model->data(model->index(0), role("is_home")).toBool(), true);
  EXPECT_EQ(model->data(model->index(1), role("app_id")).toString(), "r");
}

// A model tracker counts publications, equal ones too, once per turn.
TEST(RowModel, ATrackerRunsOncePerPublication) {
  TestRoot root;
  auto probe = testing::make_qml(*root.window, R"(
      import QtQuick
      import Korvo.Launcher
      Item {
          property int runs: 0
          ChangeTracker { watch: LauncherWindow.app_store_rows; onChange: runs++ }
      })");
  // Two publications within one turn, so the tracker runs once for both.
  root->set_app_store_rows({{.display_name = "One"}});
  root->set_app_store_rows({{.display_name = "Two"}});
  testing::one_turn();
  EXPECT_EQ(probe->property("runs").toInt(), 1);
  root->set_app_store_rows({{.display_name = "Two"}});
  testing::one_turn();
  EXPECT_EQ(probe->property("runs").toInt(), 2);
  testing::one_turn();
  EXPECT_EQ(probe->property("runs").toInt(), 2);
}

}  // namespace
}  // namespace korvo::launcher
