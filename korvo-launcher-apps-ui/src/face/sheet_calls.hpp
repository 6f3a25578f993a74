#pragma once

// The option sheets' way to the callbacks that take the loaded app's package: each one under its
// own name, typed, without the package, which the root supplies from loaded_settings_package. A
// sheet never names the app itself, and a wrong name or argument count is the QML tools' error.
// The sheets' other callbacks are the root's own, called on LauncherWindow.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "root_callbacks.hpp"

class QQmlEngine;
class QJSEngine;

#define KORVO_WITHOUT_PACKAGE(package, ...) (__VA_ARGS__)
#define KORVO_SHEET_CALL_app(callback, params, args)
#define KORVO_SHEET_CALL_sheet(callback, params, args)
#define KORVO_SHEET_CALL_tick(callback, params, args)
#define KORVO_SHEET_CALL_sheet_package(callback, params, args) Q_INVOKABLE void callback KORVO_WITHOUT_PACKAGE params;
#define KORVO_SHEET_CALL(callback, kind, params, args) KORVO_SHEET_CALL_##kind(callback, params, args)

namespace korvo::launcher {

class LauncherWindow;

// QML reaches it as the singleton SheetCalls of Korvo.Launcher. It belongs to the root window.
class SheetCalls : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit SheetCalls(LauncherWindow& root) : root_(root) {}

  static SheetCalls* create(QQmlEngine* engine, QJSEngine*);

  KORVO_ROOT_CALLBACKS(KORVO_SHEET_CALL)

 private:
  LauncherWindow& root_;
};

}  // namespace korvo::launcher
