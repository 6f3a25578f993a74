#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app_state.hpp"
#include "korvo/testing/case_time.hpp"
#include "launcher_window.hpp"

namespace korvo::launcher::testing {

// A QML object made in the root window's engine, as the launcher's components are.
inline std::unique_ptr<QObject> make_qml(LauncherWindow& root, const char* source) {
  QQmlComponent component(qmlEngine(launcher_window_window(root)));
  component.setData(source, QUrl(QStringLiteral("qrc:/korvo-tests/Probe.qml")));
  std::unique_ptr<QObject> object(component.create());
  if (!object) throw std::runtime_error(component.errorString().toStdString());
  return object;
}

// Reads the root's properties and invokes its callbacks by name, as QML code does; sheet_call
// invokes an option sheet's callback as the sheets do, on SheetCalls where it takes the loaded
// app's package.
class QmlProbe {
 public:
  explicit QmlProbe(LauncherWindow& root)
      : object_(make_qml(root, R"(
            import QtQml
            import Korvo.Launcher
            QtObject {
                function has(name) { return name in LauncherWindow }
                function read(name) { return LauncherWindow[name] }
                function call(name, args) { LauncherWindow[name](...args) }
                function sheet_call(name, args) { (name in SheetCalls ? SheetCalls : LauncherWindow)[name](...args) }
            })")) {}

  bool has(const std::string& name) { return invoke("has", QString::fromStdString(name)).toBool(); }
  QVariant read(const std::string& name) { return invoke("read", QString::fromStdString(name)); }
  void call(const std::string& name, const QVariantList& args) { call_as("call", name, args); }
  void sheet_call(const std::string& name, const QVariantList& args) { call_as("sheet_call", name, args); }

 private:
  void call_as(const char* function, const std::string& name, const QVariantList& args) {
    QMetaObject::invokeMethod(object_.get(), function, Q_ARG(QVariant, QString::fromStdString(name)),
                              Q_ARG(QVariant, QVariant(args)));
  }
  QVariant invoke(const char* function, const QString& argument) {
    QVariant result;
    QMetaObject::invokeMethod(object_.get(), function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument));
    return result;
  }
  std::unique_ptr<QObject> object_;
};

// Runs the event loop until the condition holds, for at most the bound.
inline bool spin_until(const std::function<bool()>& done,
                       std::chrono::milliseconds bound = std::chrono::seconds(5)) {
  const auto end = korvo::testing::wait_end(bound);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// One turn of the event loop: the change trackers marked so far are processed in it, and no timer
// started there is due yet.
inline void one_turn() { QCoreApplication::processEvents(); }

// Until every worker started since the shared state had `holders` holders has ended, and one turn
// more for what they posted: a worker holds the state while it runs. A case reads the count where
// none of its workers runs, acts, and then finds that whatever its acts sent has been sent.
inline bool workers_ended(const SharedState& state, long holders,
                          std::chrono::milliseconds bound = std::chrono::seconds(5)) {
  if (!spin_until([&] { return state.use_count() <= holders; }, bound)) return false;
  one_turn();
  return true;
}

}  // namespace korvo::launcher::testing
