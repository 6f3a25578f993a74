/*
 * Turns two fixed tables and the protocol's preset list into QVariantMap lists for QML, and finds
 * a shown text again from its id. Graphics ids come from enum_wire_name both when listed and when
 * looked up, so an id handed out by the list is found again by the title lookup. Nothing is stored
 * between calls: each call builds its result from the tables, so the order of calls does not
 * matter.
 */
#include "option_choices.hpp"

#include <QVariantMap>

#include <array>
#include <string_view>
#include <utility>

#include "korvo/protocol/enum_names.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/identity_values.hpp"

namespace korvo::launcher {

namespace p = korvo::protocol;

namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), qsizetype(value.size())); }

// In the sheet's order.
constexpr std::array<std::pair<p::GraphicsBackend, std::string_view>, 4> graphics_titles{{
    {p::GraphicsBackend::Auto, "Auto"},
    {p::GraphicsBackend::Host, "Host GPU"},
    {p::GraphicsBackend::SwiftshaderVulkan, "SwiftShader Vulkan"},
    {p::GraphicsBackend::SoftwareCanvas, "Software canvas"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 2> default_identities{{
    {"default", "Ostrane Korvo (built-in)"},
    {"host", "This device (real hardware)"},
}};

// The id goes under "id"; key names the entry for the shown text, "title" for graphics modes and
// "label" for identities.
QVariantMap choice(const QString& key, const QString& id, const QString& shown) {
  return {{QStringLiteral("id"), id}, {key, shown}};
}

}  // namespace

QVariantList OptionChoices::graphics_modes() const {
  QVariantList out;
  for (const auto& [backend, title] : graphics_titles)
    out.push_back(choice(QStringLiteral("title"), text(p::enum_wire_name(backend)), text(title)));
  return out;
}

QVariantList OptionChoices::identity_defaults() const {
  QVariantList out;
  for (const auto& [id, label] : default_identities) out.push_back(choice(QStringLiteral("label"), text(id), text(label)));
  return out;
}

QVariantList OptionChoices::identity_presets() const {
  QVariantList out;
  for (const auto& [id, preset] : p::identity_preset_ids)
    out.push_back(choice(QStringLiteral("label"), text(id), text(p::identity_preset_label(preset))));
  return out;
}

QString OptionChoices::graphics_title(const QString& id) const {
  for (const auto& [backend, title] : graphics_titles)
    if (id == text(p::enum_wire_name(backend))) return text(title);
  // The fallback is entry 0, so Auto has to stay first in graphics_titles.
  return text(graphics_titles[0].second);
}

QString OptionChoices::identity_label(const QString& id) const {
  // The two defaults are compared first, so "default" and "host" never reach the preset parser.
  for (const auto& [known, label] : default_identities)
    if (id == text(known)) return text(label);
  // Kept in a local because the string_view below points into its buffer during the parse.
  const QByteArray name = id.toUtf8();
  if (const auto preset = p::parse_identity_preset_name(std::string_view(name.data(), std::size_t(name.size()))))
    return text(p::identity_preset_label(*preset));
  return {};
}

}  // namespace korvo::launcher
