/*
 * Serves the option_rows table as maps for QML, as an index for an id, and as a mapping between a
 * sheet and its name in both directions. A sheet's name is simply its row's id, so changing an id
 * in the table changes the page name too.
 */
#include "option_rows.hpp"

#include <QVariantMap>

namespace korvo::launcher {

namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), qsizetype(value.size())); }

}  // namespace

QVariantList OptionRows::rows() const {
  QVariantList out;
  for (const OptionRow& row : option_rows)
    out.push_back(QVariantMap{{QStringLiteral("id"), text(row.id)},
                              {QStringLiteral("icon"), text(row.icon)},
                              {QStringLiteral("title"), text(row.title)},
                              {QStringLiteral("page"), int(row.page)},
                              {QStringLiteral("danger"), row.danger},
                              {QStringLiteral("section"), text(row.section)}});
  return out;
}

int OptionRows::row_of(const QString& id) const {
  for (std::size_t i = 0; i < option_rows.size(); ++i)
    if (id == text(option_rows[i].id)) return int(i);
  return -1;
}

QString option_page_name(OptionRows::Page page) {
  for (const OptionRow& row : option_rows)
    if (row.page == page && page != OptionRows::None) return text(row.id);
  return {};
}

OptionRows::Page option_page_of(const QString& name) {
  for (const OptionRow& row : option_rows)
    if (row.page != OptionRows::None && name == text(row.id)) return row.page;
  return OptionRows::None;
}

}  // namespace korvo::launcher
