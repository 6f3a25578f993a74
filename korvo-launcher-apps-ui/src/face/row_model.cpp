/*
 * Builds the role table that gives each record field its QML name, and closes each publication by
 * advancing the serial and sending the model's own signals.
 */
#include "row_model.hpp"

namespace korvo::launcher {

RecordListModel::RecordListModel(std::span<const std::string_view> field_names, QObject* parent)
    : QAbstractListModel(parent) {
  for (std::size_t i = 0; i < field_names.size(); ++i)
    roles_.insert(role_of(i), QByteArray(field_names[i].data(), qsizetype(field_names[i].size())));
}

void RecordListModel::end_publication(int old_count) {
  // The serial advances before either signal, so a handler already reads published_once as true
  // and sees the new serial, even for a first publication with no rows.
  ++publication_;
  if (count() != old_count) emit count_changed();
  emit published();
}

}  // namespace korvo::launcher
