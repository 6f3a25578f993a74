// Republishing the app grid: 500 tiles with one row changed into the row-keeping model under a
// 500-delegate Repeater, beside the floor of resetting a model with the same rows (every
// delegate made again). Offscreen, in one process. The target: at most 0.5 times the floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>

#include <memory>
#include <vector>

#include "row_model.hpp"
#include "time_ratio.hpp"

namespace {

using korvo::launcher::AppTileData;
using korvo::launcher::RecordFields;
using korvo::launcher::RecordListModel;
using korvo::launcher::RowModel;

// The same rows, handed over by a reset of the whole model.
class ResettingModel : public RecordListModel {
 public:
  ResettingModel() : RecordListModel(RecordFields<AppTileData>::names, nullptr) {}
  // The list is flat: a valid parent means a view is asking for the children of a row, and the
  // answer there is 0.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    // Roles start at Qt::UserRole + 1, so Qt::UserRole + 1 reads field 0 and Qt::UserRole + 3
    // reads field 2.
    return RecordFields<AppTileData>::value(rows_[std::size_t(index.row())], std::size_t(role - Qt::UserRole - 1));
  }
  QVariantMap row_values(int row) const override {
    QVariantMap values;
    for (std::size_t field = 0; field < RecordFields<AppTileData>::names.size(); ++field)
      values.insert(QString::fromLatin1(RecordFields<AppTileData>::names[field]),
                    RecordFields<AppTileData>::value(rows_[std::size_t(row)], field));
    return values;
  }
  void publish(std::vector<AppTileData> rows) {
    // The swap of rows_ has to stay between the begin and end calls: views drop what they know of
    // the model at the first and read the row count and data afresh at the second.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }

 private:
  std::vector<AppTileData> rows_;
};

// A row is running only when it is changed_row and the round is odd, so successive rounds with row
// 250 differ in that one row: true in round 1, false in round 2. A changed_row of -1 matches no
// row and leaves all 500 idle.
std::vector<AppTileData> tiles(int changed_row, int round) {
  std::vector<AppTileData> rows(500);
  for (int i = 0; i < 500; ++i) {
    rows[std::size_t(i)] = {.name = QStringLiteral("App %1").arg(i),
                            .icon_text = QStringLiteral("A"),
                            .package = QStringLiteral("org.example.app%1").arg(i),
                            .aux_text = QStringLiteral("1.0"),
                            .accent = QColor(20, 40, 60),
                            .running = i == changed_row && round % 2 == 1};
  }
  return rows;
}

// The engine is declared before root so that root, destroyed first, never outlives it. The model
// is only borrowed and must outlive the scene.
struct Scene {
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  explicit Scene(QObject* model) {
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        Item {
            property var rows
            Repeater {
                model: rows
                delegate: Item {
                    required property var model
                    width: 10; height: 10
                    readonly property string label: model.name
                    readonly property bool busy: model.running || model.starting || model.stopping
                }
            }
        })",
                      QUrl());
    root.reset(component.create());
    // Setting rows makes the Repeater build its delegates here, inside the constructor, so their
    // first creation stays out of the timed loop.
    QQmlProperty::write(root.get(), "rows", QVariant::fromValue(model));
  }
};

template <class Model>
void republish(benchmark::State& state) {
  Model model;
  model.publish(tiles(-1, 0));
  Scene scene(&model);
  int round = 0;
  // The increment comes first, so the first timed publish is round 1 and already differs from the
  // round 0 rows. Building the 500 rows is timed as well, alike for both models.
  for (auto _ : state) model.publish(tiles(250, ++round));
}

void reset_model_floor(benchmark::State& state) { republish<ResettingModel>(state); }
BENCHMARK(reset_model_floor)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void row_keeping_model(benchmark::State& state) { republish<RowModel<AppTileData>>(state); }
BENCHMARK(row_keeping_model)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  // The platform is chosen while QGuiApplication is constructed, so the variable has to be set
  // before that.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  // Both names must equal the registered function name plus the suffix that MinTime(0.5) adds; a
  // name that matches no run prints no ratio line. A row-keeping time of 2 ms over a floor of 8 ms
  // would print 0.25x.
  return korvo::bench::run_time_ratio_benchmarks(argc, argv, "reset_model_floor/min_time:0.500",
                                                 "row_keeping_model/min_time:0.500",
                                                 "500 tiles, one changed / reset of the same rows", 0.5);
}
