/*
 * Reads hint fields out of loosely typed QML values and publishes them as typed model rows.
 */
#include "hint_records.hpp"

#include <QObject>
#include <QVariantMap>

namespace korvo::launcher {

HintRecord hint_record_of(const QVariant& element) {
  HintRecord record;
  // Undefined and null values both become an empty string.
  const auto text = [](const QVariant& value) { return value.isValid() && !value.isNull() ? value.toString() : QString(); };
  // A null object pointer fails this test and goes on to the map test.
  if (auto* object = element.value<QObject*>(); object != nullptr) {
    record.glyph = text(object->property("glyph"));
    record.label = text(object->property("label"));
    record.style = text(object->property("style"));
  } else if (element.canConvert<QVariantMap>()) {
    const QVariantMap map = element.toMap();
    record.glyph = text(map.value(QStringLiteral("glyph")));
    record.label = text(map.value(QStringLiteral("label")));
    record.style = text(map.value(QStringLiteral("style")));
  }
  return record;
}

void HintRecordModel::set_records(const QVariantList& records) {
  // The list is stored and the rows published before the signal, so its handlers see both up to
  // date. Lists are not compared, so setting an equal one signals again.
  records_ = records;
  std::vector<HintRecord> rows;
  rows.reserve(static_cast<std::size_t>(records.size()));
  for (const QVariant& element : records) rows.push_back(hint_record_of(element));
  publish(std::move(rows));
  emit records_changed();
}

}  // namespace korvo::launcher
