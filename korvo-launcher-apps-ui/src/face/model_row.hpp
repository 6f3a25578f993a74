#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "row_model.hpp"

namespace korvo::launcher {

// One row of a root model by its index, as a component that shows an item by position reads it:
//
//     ModelRow { id: app; model: LauncherWindow.app_grid_rows; index: tile.app_index }
//     Text { text: app.value.name }
//
// `value` holds the row's fields by name, or the record's defaults while the model has no such
// row; it changes only when that row does (a publication that leaves it equal changes nothing).
class ModelRow : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(korvo::launcher::RecordListModel* model READ model WRITE set_model NOTIFY model_changed)
  Q_PROPERTY(int index READ index WRITE set_index NOTIFY index_changed)
  Q_PROPERTY(QVariantMap value READ value NOTIFY value_changed)

 public:
  explicit ModelRow(QObject* parent = nullptr) : QObject(parent) {}

  RecordListModel* model() const { return model_; }
  void set_model(RecordListModel* model);
  int index() const { return index_; }
  void set_index(int index);
  QVariantMap value() const { return value_; }

 signals:
  void model_changed();
  void index_changed();
  void value_changed();

 private:
  void refresh();

  QPointer<RecordListModel> model_;
  int index_ = -1;
  QVariantMap value_;
};

}  // namespace korvo::launcher
