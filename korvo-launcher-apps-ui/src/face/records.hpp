#pragma once

// The records of the root window's list models, each declared once: its fields in order (the
// shell reads some by position), from which the struct, its equality and the model's roles (one
// per field, named by the field) come.

#include <QColor>
#include <QString>
#include <QVariant>

#include <array>
#include <string_view>

#include "ui_image.hpp"

// F(type, field)
#define KORVO_APP_TILE_DATA_FIELDS(F) \
  F(QString, name)                    \
  F(QString, icon_text)               \
  F(QString, package)                 \
  F(QString, aux_text)                \
  F(UiImage, icon)                    \
  F(QColor, accent)                   \
  F(bool, has_icon)                   \
  F(bool, starting)                   \
  F(bool, abi_unsupported)            \
  F(bool, running)                    \
  F(bool, stopping)

#define KORVO_SWITCHER_ROW_FIELDS(F) \
  F(QString, label)                  \
  F(QString, app_id)                 \
  F(UiImage, icon)                   \
  F(QColor, accent)                  \
  F(bool, has_icon)                  \
  F(bool, is_home)

// A permission row names its app and permission itself, so a click acts on the row shown
// whatever list the application holds by then.
#define KORVO_PERMISSION_ROW_FIELDS(F) \
  F(QString, name)                     \
  F(QString, state)                    \
  F(int, index)                        \
  F(QString, package_name)             \
  F(QString, permission_name)

#define KORVO_SPECIAL_PERMISSION_ROW_FIELDS(F) \
  F(QString, mode)                             \
  F(QString, label)                            \
  F(QString, package_name)                     \
  F(QString, op_name)

#define KORVO_CONTROLS_PROFILE_ROW_FIELDS(F) \
  F(QString, id)                             \
  F(QString, name)                           \
  F(QString, detail)                         \
  F(bool, assigned)

#define KORVO_CONTROLS_EDITOR_LIST_ITEM_FIELDS(F) \
  F(QString, id)                                  \
  F(QString, primary_label)                       \
  F(QString, secondary_label)                     \
  F(QString, detail)                              \
  F(QString, title)                               \
  F(bool, active)

#define KORVO_STORE_LIST_ROW_FIELDS(F) \
  F(QString, display_name)             \
  F(QString, store_id)                 \
  F(QString, initial)                  \
  F(QString, status_text)              \
  F(QString, short_description)        \
  F(UiImage, icon)                     \
  F(bool, has_icon)                    \
  F(bool, installed)                   \
  F(bool, installing)

#define KORVO_EXTENSION_LIST_ROW_FIELDS(F) \
  F(QString, display_name)                 \
  F(QString, extension_id)                 \
  F(QString, initial)                      \
  F(QString, status_text)                  \
  F(QString, action_id)                    \
  F(QString, action_label)                 \
  F(QString, status_detail)                \
  F(QString, version)                      \
  F(bool, installed)                       \
  F(bool, installing)                      \
  F(bool, live_enabled)                    \
  F(bool, running)

// A hint of the gamepad hint bars; the UI's own lists, never published by the application.
#define KORVO_HINT_RECORD_FIELDS(F) \
  F(QString, glyph)                 \
  F(QString, label)                 \
  F(QString, style)

// R(Record, FIELDS)
#define KORVO_RECORDS(R)                                                 \
  R(AppTileData, KORVO_APP_TILE_DATA_FIELDS)                             \
  R(SwitcherRow, KORVO_SWITCHER_ROW_FIELDS)                              \
  R(PermissionRow, KORVO_PERMISSION_ROW_FIELDS)                          \
  R(SpecialPermissionRow, KORVO_SPECIAL_PERMISSION_ROW_FIELDS)           \
  R(ControlsProfileRow, KORVO_CONTROLS_PROFILE_ROW_FIELDS)               \
  R(ControlsEditorListItem, KORVO_CONTROLS_EDITOR_LIST_ITEM_FIELDS)      \
  R(StoreListRow, KORVO_STORE_LIST_ROW_FIELDS)                           \
  R(ExtensionListRow, KORVO_EXTENSION_LIST_ROW_FIELDS)                   \
  R(HintRecord, KORVO_HINT_RECORD_FIELDS)

namespace korvo::launcher {

// What a field is as a role value: images are their provider URL.
inline QVariant role_value(const QString& value) { return value; }
inline QVariant role_value(bool value) { return value; }
inline QVariant role_value(int value) { return value; }
inline QVariant role_value(const QColor& value) { return value; }
inline QVariant role_value(const UiImage& value) { return value.url(); }

// The field list of a record: names in order and the field values as role values.
template <class Record>
struct RecordFields;

#define KORVO_RECORD_MEMBER(type, field) type field{};
#define KORVO_RECORD_NAME(type, field) std::string_view(#field),
#define KORVO_RECORD_VALUE(type, field) \
  if (index-- == 0) return role_value(record.field);
#define KORVO_DEFINE_RECORD(Record, FIELDS)                                   \
  struct Record {                                                             \
    FIELDS(KORVO_RECORD_MEMBER)                                               \
    friend bool operator==(const Record&, const Record&) = default;           \
  };                                                                          \
  template <>                                                                 \
  struct RecordFields<Record> {                                               \
    static constexpr std::string_view record_name = #Record;                  \
    static constexpr std::array names = {FIELDS(KORVO_RECORD_NAME)};          \
    static QVariant value(const Record& record, std::size_t index) {          \
      FIELDS(KORVO_RECORD_VALUE)                                              \
      return {};                                                              \
    }                                                                         \
  };

KORVO_RECORDS(KORVO_DEFINE_RECORD)

#undef KORVO_DEFINE_RECORD
#undef KORVO_RECORD_VALUE
#undef KORVO_RECORD_NAME
#undef KORVO_RECORD_MEMBER

}  // namespace korvo::launcher
