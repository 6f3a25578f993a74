#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <string_view>

#include "image_globals.hpp"
#include "korvo/support/error.hpp"
#include "launcher_shell.hpp"
#include "records.hpp"
#include "root_callbacks.hpp"
#include "root_properties.hpp"
#include "root_timer.hpp"
#include "row_model.hpp"
#include "sheet_calls.hpp"
#include "ui_thread.hpp"

class QQuickItem;
class QQuickWindow;

// The declarations LauncherWindow makes of its tables (moc reads them expanded).
#define KORVO_DECLARE_PROPERTY(type, name, initial) \
  Q_PROPERTY(type name READ name WRITE set_##name NOTIFY name##_changed)
#define KORVO_DECLARE_MODEL_PROPERTY(Record, name) \
  Q_PROPERTY(korvo::launcher::RecordListModel* name READ name NOTIFY name##_changed)
#define KORVO_DECLARE_TIMER_PROPERTY(timer, interval, tick) \
  Q_PROPERTY(korvo::launcher::RootTimer* timer READ timer CONSTANT)
#define KORVO_PROPERTY_ACCESSORS(type, name, initial) \
  type name() const { return name##_; }               \
  void set_##name(type value) {                       \
    if (name##_ == value) return;                     \
    name##_ = std::move(value);                       \
    emit name##_changed();                            \
  }
#define KORVO_MODEL_ACCESSORS(Record, name)                                \
  RecordListModel* name() { return &name##_; }                              \
  const RowModel<Record>& name##_model() const { return name##_; }          \
  void set_##name(std::vector<Record> rows) {                               \
    name##_.publish(std::move(rows));                                       \
    emit name##_changed();                                                  \
  }
#define KORVO_TIMER_ACCESSOR(timer, interval, tick) \
  RootTimer* timer() { return &timer##_; }
#define KORVO_CALLBACK_MEMBERS(callback, kind, params, args)                                      \
  using callback##_signature = void params;                                                       \
  Q_INVOKABLE void callback params { callback##_slot_.invoke args; }                              \
  void on_##callback(std::function<void params> handler) { callback##_slot_.set(std::move(handler)); } \
  bool callback##_has_handler() const { return callback##_slot_.has_handler(); }
#define KORVO_PROPERTY_SIGNAL(type, name, initial) void name##_changed();
#define KORVO_MODEL_SIGNAL(Record, name) void name##_changed();
#define KORVO_PROPERTY_MEMBER(type, name, initial) type name##_ = initial;
#define KORVO_MODEL_MEMBER(Record, name) RowModel<Record> name##_{this};
// A timer's tick invokes the root's own callback.
#define KORVO_TIMER_MEMBER(timer, interval, tick) RootTimer timer##_{interval, [this] { tick(); }, this};
#define KORVO_CALLBACK_SLOT(callback, kind, params, args) CallbackSlot<void params> callback##_slot_;

namespace korvo::launcher {

// The root window's public face: every property the application code sets and the UI binds to,
// every list model, and every callback the UI invokes. QML reaches it as the singleton
// LauncherWindow of Korvo.Launcher; the application code drives the UI only through it, on the
// UI thread. It owns the QML engine, the window, the image globals, the three timers and the
// shell's state.
class LauncherWindow : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  KORVO_ROOT_PROPERTIES(KORVO_DECLARE_PROPERTY)
  KORVO_ROOT_MODELS(KORVO_DECLARE_MODEL_PROPERTY)
  KORVO_ROOT_TIMERS(KORVO_DECLARE_TIMER_PROPERTY)

 public:
  ~LauncherWindow() override;

  // The QML singleton factory: the window whose engine asks. An engine without one (a component
  // test's) gets an empty root of its own, which nothing is wired to.
  static LauncherWindow* create(QQmlEngine* engine, QJSEngine*);

  KORVO_ROOT_PROPERTIES(KORVO_PROPERTY_ACCESSORS)
  KORVO_ROOT_MODELS(KORVO_MODEL_ACCESSORS)
  KORVO_ROOT_TIMERS(KORVO_TIMER_ACCESSOR)
  KORVO_ROOT_CALLBACKS(KORVO_CALLBACK_MEMBERS)

  GlowImage& glow_image() { return glow_image_; }
  IconShadow& icon_shadow() { return icon_shadow_; }
  IconMaterialImages& icon_material_images() { return icon_material_images_; }
  LauncherShell& shell() { return shell_; }
  SheetCalls& sheet_calls() { return sheet_calls_; }

  // launcher_window_update_timers, for the root window's trackers.
  Q_INVOKABLE void update_timers();

  // The prompt for an extension bundle the daemon does not trust: the path to install when it
  // is accepted, the texts shown, and the dialog opened last.
  void request_install_unsigned_confirmation(const QString& path, const QString& name, const QString& detail);

  static CallbackKind callback_kind(std::string_view callback);

 signals:
  KORVO_ROOT_PROPERTIES(KORVO_PROPERTY_SIGNAL)
  KORVO_ROOT_MODELS(KORVO_MODEL_SIGNAL)

 private:
  LauncherWindow();
  friend Result<std::unique_ptr<LauncherWindow>> launcher_window_new(const std::function<Status()>& before_window);
  friend Result<QQuickWindow*> launcher_window_adapter_get_or_create(LauncherWindow& root,
                                                                     const std::function<Status()>& before_window);
  friend void launcher_window_update_timers(LauncherWindow& root);
  friend void launcher_window_hold_keys(LauncherWindow& root, QQuickItem* holder);
  friend void launcher_window_return_focus(LauncherWindow& root);
  friend void launcher_window_after_first_frame(LauncherWindow& root, std::function<void()> task);
  friend void follow_lost_keys(LauncherWindow& root, QQuickWindow& window);

  KORVO_ROOT_PROPERTIES(KORVO_PROPERTY_MEMBER)
  KORVO_ROOT_MODELS(KORVO_MODEL_MEMBER)
  KORVO_ROOT_CALLBACKS(KORVO_CALLBACK_SLOT)
  GlowImage glow_image_{this};
  IconShadow icon_shadow_{this};
  IconMaterialImages icon_material_images_{this};
  KORVO_ROOT_TIMERS(KORVO_TIMER_MEMBER)
  // After the properties and models it binds to.
  LauncherShell shell_{*this};
  SheetCalls sheet_calls_{*this};

  std::unique_ptr<QQmlEngine> engine_;
  // The window adapter: the Qt Quick window that shows the root, made on first use.
  std::unique_ptr<QQuickWindow> adapter_;
  // What holds the keys over the whole window, if anything (launcher_window_hold_keys).
  QPointer<QQuickItem> key_holder_;
  // The item that had the keyboard last, whether there has been one, and the watch on its being
  // hidden (follow_lost_keys).
  QPointer<QQuickItem> keys_item_;
  bool keys_item_set_ = false;
  QMetaObject::Connection keys_item_hidden_;
};

using WeakWindow = WeakHandle<LauncherWindow>;

// Registers the two faces carried inside the program under the family "Korvo Manrope" and makes
// its bold face the application's font; before the first item, so no text is laid out twice.
Status register_embedded_fonts();
// Starts registering those faces, and the font database's first listing of the system's fonts,
// on a thread of their own: register_embedded_fonts then waits for them. Needs the GUI
// application; once per process.
void prepare_embedded_fonts();

// Creates the root window, hidden, with its fonts registered, the image provider installed, the
// focus on its root focus scope and the timers updated once. The errors are Qt's (or the display
// check's) texts. `before_window`, when given, runs once the window's QML is compiled and before
// the window itself is made (the renderer is chosen there); its failure is the call's.
Result<std::unique_ptr<LauncherWindow>> launcher_window_new(const std::function<Status()>& before_window = {});
// The Qt Quick window of the root, created on first use; later calls return the same window.
Result<QQuickWindow*> launcher_window_adapter_get_or_create(LauncherWindow& root,
                                                            const std::function<Status()>& before_window = {});
// Shows the window, runs the event loop until it is asked to quit, then hides the window.
Status launcher_window_run(LauncherWindow& root);
Status launcher_window_hide(LauncherWindow& root);
// The root's Qt Quick window; the root is made by launcher_window_new, so it exists.
QQuickWindow* launcher_window_window(LauncherWindow& root);
// Runs the task once the shown window has put its first frame on screen: at once when it has,
// or when it is not shown (nor made). What only the content needs (the daemon's first list of
// apps, with the tiles it makes) then waits behind the window's first appearance, not before it.
void launcher_window_after_first_frame(LauncherWindow& root, std::function<void()> task);
// Starts and stops the three timers from their running and interval properties, in the order
// hold-to-switch, switcher enter, switcher exit.
void launcher_window_update_timers(LauncherWindow& root);
// Gives the keyboard focus back to the root focus scope (the window's first item), or to what
// holds the keys over the whole window while it does.
void launcher_window_return_focus(LauncherWindow& root);
// A part over the whole window (the file picker) holds the keys until it lets them go (nullptr)
// or is gone: whatever opens under it meanwhile (a dialog gives the keys back to the root focus
// scope as it opens) leaves them with it.
void launcher_window_hold_keys(LauncherWindow& root, QQuickItem* holder);
// launch_app and stop_app, invoked as a UI element invokes them.
void launcher_window_invoke_launch_app(LauncherWindow& root, const QString& package);
void launcher_window_invoke_stop_app(LauncherWindow& root, const QString& package);

}  // namespace korvo::launcher
