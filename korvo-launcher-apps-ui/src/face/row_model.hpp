#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <algorithm>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "records.hpp"

namespace korvo::launcher {

// A list model of the root window that keeps its rows across publications, so the delegates of
// a repeater keep their items and state: a publication hands over the whole new list, rows that
// differ signal dataChanged, and only the tail is inserted or removed. Each publication counts
// once (its serial), equal rows or not, for the change trackers that watch the model.
class RecordListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY count_changed)
  // Whether the application has published the list once: before it, no rows are no empty list.
  Q_PROPERTY(bool published_once READ published_once NOTIFY published)

 public:
  RecordListModel(std::span<const std::string_view> field_names, QObject* parent);

  int count() const { return rowCount({}); }
  std::uint64_t publication() const { return publication_; }
  bool published_once() const { return publication_ > 0; }
  // Row `row` by field name; a record of defaults for a row the model does not have.
  Q_INVOKABLE virtual QVariantMap row_values(int row) const = 0;
  QHash<int, QByteArray> roleNames() const override { return roles_; }

 signals:
  void count_changed();
  // After every publication, once its rows are in.
  void published();

 protected:
  // The role of field i.
  static int role_of(std::size_t field) { return Qt::UserRole + 1 + int(field); }
  static std::size_t field_of(int role) { return std::size_t(role - Qt::UserRole - 1); }
  void end_publication(int old_count);

 private:
  QHash<int, QByteArray> roles_;
  std::uint64_t publication_ = 0;
};

template <class Record>
class RowModel : public RecordListModel {
 public:
  explicit RowModel(QObject* parent = nullptr) : RecordListModel(RecordFields<Record>::names, parent) {}

  const std::vector<Record>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(rows_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= rows_.size()) return {};
    const std::size_t field = field_of(role);
    if (role <= Qt::UserRole || field >= RecordFields<Record>::names.size()) return {};
    return RecordFields<Record>::value(rows_[std::size_t(index.row())], field);
  }

  QVariantMap row_values(int row) const override {
    static const Record defaults{};
    const Record& record = row >= 0 && std::size_t(row) < rows_.size() ? rows_[std::size_t(row)] : defaults;
    QVariantMap values;
    for (std::size_t field = 0; field < RecordFields<Record>::names.size(); ++field)
      values.insert(QString::fromLatin1(RecordFields<Record>::names[field]), RecordFields<Record>::value(record, field));
    return values;
  }

  // The surviving rows take the records of their positions; the count changes at the end.
  void publish(std::vector<Record> rows) {
    const int old_count = int(rows_.size());
    const std::size_t common = std::min(rows_.size(), rows.size());
    std::size_t i = 0;
    while (i < common) {
      if (rows_[i] == rows[i]) {
        ++i;
        continue;
      }
      const std::size_t first = i;
      for (; i < common && !(rows_[i] == rows[i]); ++i) rows_[i] = std::move(rows[i]);
      emit dataChanged(index(int(first)), index(int(i - 1)));
    }
    if (rows.size() > rows_.size()) {
      beginInsertRows({}, old_count, int(rows.size()) - 1);
      for (std::size_t k = common; k < rows.size(); ++k) rows_.push_back(std::move(rows[k]));
      endInsertRows();
    } else if (rows.size() < rows_.size()) {
      beginRemoveRows({}, int(rows.size()), old_count - 1);
      rows_.resize(rows.size());
      endRemoveRows();
    }
    end_publication(old_count);
  }

 private:
  std::vector<Record> rows_;
};

}  // namespace korvo::launcher
