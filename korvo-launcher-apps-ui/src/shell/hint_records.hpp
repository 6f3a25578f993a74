#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "records.hpp"
#include "row_model.hpp"

namespace korvo::launcher {

// The hint record of a list element: a map's or an object's `glyph`, `label` and `style`; a
// field that is missing, or an element of another kind, is empty.
HintRecord hint_record_of(const QVariant& element);

// A list of hints as a row-keeping model: each `records` list (of maps or objects) is published
// into the same rows, so the entries of a hint bar survive a new list: a changed record updates
// its row, a shorter list drops the tail.
class HintRecordModel : public RowModel<HintRecord> {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList records READ records WRITE set_records NOTIFY records_changed)

 public:
  explicit HintRecordModel(QObject* parent = nullptr) : RowModel<HintRecord>(parent) {}

  QVariantList records() const { return records_; }
  void set_records(const QVariantList& records);

 signals:
  void records_changed();

 private:
  QVariantList records_;
};

}  // namespace korvo::launcher
