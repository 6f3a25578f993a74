#pragma once

// The options list of one app, a row each in the list's order: what the list draws and what the
// shell does with a row, read by both.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <string_view>

namespace korvo::launcher {

// QML reaches the table as the singleton OptionRows of Korvo.Launcher.
class OptionRows : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The rows as maps of their fields: id, icon, title, page, danger, section.
  Q_PROPERTY(QVariantList rows READ rows CONSTANT)

 public:
  // The sheet a row opens; None for a row that asks to confirm its action instead. (QML reads a
  // C++ enum's values by capitalised names.)
  enum Page { None, Controls, Permissions, Identity, Graphics, Storage };
  Q_ENUM(Page)

  using QObject::QObject;
  QVariantList rows() const;
  // The index of the row of that id, or -1.
  Q_INVOKABLE int row_of(const QString& id) const;
};

struct OptionRow {
  // The sheet's option_page name, or for a row without a sheet the confirm_action it asks for.
  std::string_view id;
  std::string_view icon;
  std::string_view title;
  OptionRows::Page page;
  // Drawn in the danger colour.
  bool danger;
  std::string_view section;
};

inline constexpr std::array<OptionRow, 7> option_rows = {{
    {"controls", "stadia_controller", "Controls", OptionRows::Controls, false, "SETTINGS"},
    {"permissions", "verified_user", "Permissions", OptionRows::Permissions, false, "SETTINGS"},
    {"identity", "smartphone", "Device identity", OptionRows::Identity, false, "SETTINGS"},
    {"graphics", "display_settings", "Graphics mode", OptionRows::Graphics, false, "SETTINGS"},
    {"storage", "storage", "Storage", OptionRows::Storage, false, "DATA"},
    {"clear_data", "delete_sweep", "Clear data", OptionRows::None, false, "DATA"},
    {"uninstall", "delete", "Uninstall", OptionRows::None, true, "DATA"},
}};

// The option_page value of a sheet ("" for None), and the sheet of a value (None for any other).
QString option_page_name(OptionRows::Page page);
OptionRows::Page option_page_of(const QString& name);

}  // namespace korvo::launcher
