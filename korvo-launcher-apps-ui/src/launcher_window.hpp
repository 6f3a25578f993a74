#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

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
  // The rows of the app stores and extensions pages, each a map of the row's values.
  Q_PROPERTY(QVariantList app_store_rows READ app_store_rows NOTIFY app_store_rows_changed)
  Q_PROPERTY(QVariantList extension_rows READ extension_rows NOTIFY extension_rows_changed)
  // The confirmation dialog: three texts, the id of the action it confirms, and whether it shows.
  Q_PROPERTY(QString confirm_dialog_title READ confirm_dialog_title NOTIFY confirm_dialog_changed)
  Q_PROPERTY(QString confirm_dialog_message READ confirm_dialog_message NOTIFY confirm_dialog_changed)
  Q_PROPERTY(QString confirm_dialog_detail READ confirm_dialog_detail NOTIFY confirm_dialog_changed)
  Q_PROPERTY(QString confirm_dialog_action READ confirm_dialog_action NOTIFY confirm_dialog_changed)
  Q_PROPERTY(bool confirm_dialog_visible READ confirm_dialog_visible WRITE set_confirm_dialog_visible NOTIFY
                 confirm_dialog_changed)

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
  QVariantList app_store_rows() const { return app_store_rows_; }
  void set_app_store_rows(QVariantList rows);
  QVariantList extension_rows() const { return extension_rows_; }
  void set_extension_rows(QVariantList rows);
  QString confirm_dialog_title() const { return confirm_dialog_title_; }
  QString confirm_dialog_message() const { return confirm_dialog_message_; }
  QString confirm_dialog_detail() const { return confirm_dialog_detail_; }
  QString confirm_dialog_action() const { return confirm_dialog_action_; }
  bool confirm_dialog_visible() const { return confirm_dialog_visible_; }
  void set_confirm_dialog_visible(bool value);
  // Opens the confirmation dialog for an untrusted extension bundle, replacing one already open.
  void show_confirm_dialog(const QString& title, const QString& message, const QString& detail);

  // Callbacks: the UI invokes them, the application code installs their handlers (none: nothing
  // happens).
  Q_INVOKABLE void shutdown_stack();
  void on_shutdown_stack(std::function<void()> handler) { shutdown_stack_handler_ = std::move(handler); }

 signals:
  void desktop_mode_changed();
  void show_diagnostic_actions_changed();
  void app_grid_message_changed();
  void app_store_rows_changed();
  void extension_rows_changed();
  void confirm_dialog_changed();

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
  QVariantList app_store_rows_;
  QVariantList extension_rows_;
  QString confirm_dialog_title_;
  QString confirm_dialog_message_;
  QString confirm_dialog_detail_;
  QString confirm_dialog_action_;
  bool confirm_dialog_visible_ = false;
  std::function<void()> shutdown_stack_handler_;
};

using WeakWindow = WeakHandle<LauncherWindow>;

// Registers the two faces carried inside the program under the family "Korvo Manrope" and makes
// its bold face the application's font; before the first item, so no text is laid out twice.
Status register_embedded_fonts();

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
