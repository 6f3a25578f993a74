#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <functional>
#include <memory>

#include "korvo/support/error.hpp"
#include "ui_thread.hpp"

class QQuickWindow;

namespace korvo::launcher {

// The root window's public face: every property the application code sets and every callback
// the UI invokes. QML reaches it as the singleton LauncherWindow of Korvo.Launcher; the
// application code drives the UI only through it, on the UI thread.
class LauncherWindow : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(bool desktop_mode READ desktop_mode WRITE set_desktop_mode NOTIFY desktop_mode_changed)
  Q_PROPERTY(bool show_diagnostic_actions READ show_diagnostic_actions WRITE set_show_diagnostic_actions NOTIFY
                 show_diagnostic_actions_changed)
  // The launcher's status text, shown with the app grid.
  Q_PROPERTY(QString app_grid_message READ app_grid_message WRITE set_app_grid_message NOTIFY app_grid_message_changed)

 public:
  ~LauncherWindow() override;

  // The QML singleton factory: the window whose engine asks.
  static LauncherWindow* create(QQmlEngine* engine, QJSEngine*);

  bool desktop_mode() const { return desktop_mode_; }
  void set_desktop_mode(bool value);
  bool show_diagnostic_actions() const { return show_diagnostic_actions_; }
  void set_show_diagnostic_actions(bool value);
  QString app_grid_message() const { return app_grid_message_; }
  void set_app_grid_message(const QString& value);

  // Callbacks: the UI invokes them, the application code installs their handlers (none: nothing
  // happens).
  Q_INVOKABLE void shutdown_stack();
  void on_shutdown_stack(std::function<void()> handler) { shutdown_stack_handler_ = std::move(handler); }

 signals:
  void desktop_mode_changed();
  void show_diagnostic_actions_changed();
  void app_grid_message_changed();

 private:
  LauncherWindow();
  friend Result<std::unique_ptr<LauncherWindow>> launcher_window_new();
  friend Result<QQuickWindow*> launcher_window_adapter_get_or_create(LauncherWindow& root);

  std::unique_ptr<QQmlEngine> engine_;
  // The window adapter: the Qt Quick window that shows the root, made on first use.
  std::unique_ptr<QQuickWindow> adapter_;

  bool desktop_mode_ = true;
  bool show_diagnostic_actions_ = false;
  QString app_grid_message_;
  std::function<void()> shutdown_stack_handler_;
};

using WeakWindow = WeakHandle<LauncherWindow>;

// Creates the root window, hidden, with its fonts registered and the focus on its root focus
// scope. The errors are Qt's (or the display check's) texts.
Result<std::unique_ptr<LauncherWindow>> launcher_window_new();
// The Qt Quick window of the root, created on first use; later calls return the same window.
Result<QQuickWindow*> launcher_window_adapter_get_or_create(LauncherWindow& root);
// Shows the window, runs the event loop until it is asked to quit, then hides the window.
Status launcher_window_run(LauncherWindow& root);
Status launcher_window_hide(LauncherWindow& root);
// The root's Qt Quick window; the root is made by launcher_window_new, so it exists.
QQuickWindow* launcher_window_window(LauncherWindow& root);

}  // namespace korvo::launcher
