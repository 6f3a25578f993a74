#pragma once

// The choices the option sheets and the options list name, each list once and from the
// application's own values: the graphics modes and the device identities.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace korvo::launcher {

// QML reaches the lists as the singleton OptionChoices of Korvo.Launcher.
class OptionChoices : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The renderer choices, {id, title}, "auto" first: the ids are the protocol's backend names.
  Q_PROPERTY(QVariantList graphics_modes READ graphics_modes CONSTANT)
  // The built-in identity and the host's own, {id, label}.
  Q_PROPERTY(QVariantList identity_defaults READ identity_defaults CONSTANT)
  // The predefined devices, {id, label}, in the protocol's order.
  Q_PROPERTY(QVariantList identity_presets READ identity_presets CONSTANT)

 public:
  using QObject::QObject;
  QVariantList graphics_modes() const;
  QVariantList identity_defaults() const;
  QVariantList identity_presets() const;
  // The title of a graphics mode; "Auto"'s for any other id.
  Q_INVOKABLE QString graphics_title(const QString& id) const;
  // The label of a built-in, host or predefined identity; empty for any other id.
  Q_INVOKABLE QString identity_label(const QString& id) const;
};

}  // namespace korvo::launcher
