#include "model_row.hpp"

namespace korvo::launcher {

void ModelRow::set_model(RecordListModel* model) {
  if (model_ == model) return;
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  if (model_) {
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
      if (index_ >= first.row() && index_ <= last.row()) refresh();
    });
    // Rows come and go at the tail only.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { refresh(); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { refresh(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { refresh(); });
  }
  emit model_changed();
  refresh();
}

void ModelRow::set_index(int index) {
  if (index_ == index) return;
  index_ = index;
  emit index_changed();
  refresh();
}

void ModelRow::refresh() {
  QVariantMap value = model_ ? model_->row_values(index_) : QVariantMap();
  if (value == value_) return;
  value_ = std::move(value);
  emit value_changed();
}

}  // namespace korvo::launcher
