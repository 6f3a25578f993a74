#pragma once

// The launcher shell's state and navigation: the root window's bound values (the page, the app
// grid's metrics, the confirmation texts, the hint sets) and the key handling that moves the
// focus zones, without any QML. RootWindow.qml forwards its key events here and binds to the
// results; the shell reads and writes the root window's properties and invokes its callbacks.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <unordered_map>

#include "controls_focus.hpp"
#include "option_rows.hpp"
#include "records.hpp"
#include "row_model.hpp"

class QQmlEngine;
class QJSEngine;

namespace korvo::launcher {

class LauncherWindow;

// The shell's integer arithmetic: a step saturates at the ends of int; a floating value becomes
// an int with saturation, NaN giving 0.
int saturating_add(int value, int step);
int saturating_int(double value);

// The app grid's metrics: the width left to the grid beside the rail and the open side panels
// (at least 0), the columns that fit in it for `rows` apps (at least 1, at most max(rows, 1)),
// the grid row of a tile and the number of grid rows.
double grid_width_for(double window_width, double rail_width, double side_panels_width = 0);
int grid_columns_for(double grid_width, int rows);
int grid_row_of(int index, int columns);
int grid_row_count_for(int rows, int columns);

// The keys the shell tells apart, from Qt's key codes; modifiers play no part (Shift+Tab is Qt's
// Backtab already).
enum class ShellKey { other, up, down, left, right, enter, space, escape, tab, backtab, delete_key, f9 };
ShellKey shell_key_of(int qt_key);

// Whether a press stamped `press` began at or after `shown`. Input is stamped in milliseconds
// of the monotonic clock, cut to 32 bits (X servers and Wayland compositors alike); `shown` and
// `now` are read on that clock. A press without a stamp (0), or with one more than a minute from
// now, which is then of some other clock, counts as later.
bool press_began_after(std::uint64_t press, std::uint64_t shown, std::uint64_t now);
// The monotonic clock's milliseconds.
std::uint64_t input_clock_now();

// The confirmation dialog's texts for a staged action.
struct ConfirmTexts {
  QString title;
  QString message;
  QString button_label;
  bool destructive = false;
};
ConfirmTexts confirm_texts(const QString& action, const QString& name, const QString& detail);

// The shell's bound values, recomputed from the root window's properties and the layout's
// widths: B(type, name).
#define KORVO_SHELL_BOUND(B)                            \
  B(bool, apps_page_active)                             \
  B(double, grid_width)                                 \
  B(int, grid_columns)                                  \
  B(int, selected_app_row)                              \
  B(int, grid_row_count)                                \
  B(QString, confirm_title)                             \
  B(QString, confirm_message)                           \
  B(QString, confirm_button_label)                      \
  B(bool, confirm_destructive)                          \
  B(korvo::launcher::RecordListModel*, current_hints)   \
  B(bool, selection_is_settings_app)                    \
  B(QString, settings_app_name)                         \
  B(QString, settings_app_detail)                       \
  B(QString, settings_app_version)                      \
  B(QString, settings_app_icon)                         \
  B(bool, settings_app_has_icon)                        \
  B(QColor, settings_app_accent)

// The eight constant hint sets, built once and shared: H(name).
#define KORVO_SHELL_HINT_SETS(H) \
  H(apps_hints_gamepad)          \
  H(apps_hints_desktop)          \
  H(extensions_hints_gamepad)    \
  H(extensions_hints_desktop)    \
  H(select_hints_gamepad)        \
  H(select_hints_desktop)        \
  H(stores_hints_gamepad)        \
  H(stores_hints_desktop)

#define KORVO_SHELL_DECLARE_BOUND(type, name) Q_PROPERTY(type name READ name NOTIFY name##_changed)
#define KORVO_SHELL_DECLARE_HINT_SET(name) Q_PROPERTY(korvo::launcher::RecordListModel* name READ name CONSTANT)
#define KORVO_SHELL_BOUND_GETTER(type, name) \
  type name() const { return name##_; }
#define KORVO_SHELL_HINT_SET_GETTER(name) \
  RecordListModel* name() { return &name##_; }
#define KORVO_SHELL_BOUND_SIGNAL(type, name) void name##_changed();
#define KORVO_SHELL_BOUND_MEMBER(type, name) type name##_{};
#define KORVO_SHELL_HINT_SET_MEMBER(name) RowModel<HintRecord> name##_{this};

// LauncherShell, the root window's own content as state: QML reaches it as the singleton
// LauncherShell of Korvo.Launcher. It belongs to the root window and lives as long as it.
class LauncherShell : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The widths the grid metrics read, bound by the root's layout: the window's, the rail cell's
  // and what the side panels open beside the pages take, their rules included.
  Q_PROPERTY(double window_width READ window_width WRITE set_window_width NOTIFY window_width_changed)
  Q_PROPERTY(double rail_width READ rail_width WRITE set_rail_width NOTIFY rail_width_changed)
  Q_PROPERTY(double side_panels_width READ side_panels_width WRITE set_side_panels_width NOTIFY
                 side_panels_width_changed)
  // The controls sheet's focus, which the sheet registers for the keys.
  Q_PROPERTY(korvo::launcher::ControlsFocus* controls_focus READ controls_focus WRITE set_controls_focus NOTIFY
                 controls_focus_changed)
  KORVO_SHELL_BOUND(KORVO_SHELL_DECLARE_BOUND)
  KORVO_SHELL_HINT_SETS(KORVO_SHELL_DECLARE_HINT_SET)

 public:
  // The region with the keyboard and gamepad focus: the values of the root's focus_zone. (QML
  // reads a C++ enum's values by capitalised names.)
  enum FocusZone { Rail, AppGrid, AppsToolbar, SettingsList, AppStoresList };
  Q_ENUM(FocusZone)

  explicit LauncherShell(LauncherWindow& root);

  // The QML singleton factory: the shell of the window whose engine asks.
  static LauncherShell* create(QQmlEngine* engine, QJSEngine*);

  double window_width() const { return window_width_; }
  void set_window_width(double value);
  double rail_width() const { return rail_width_; }
  void set_rail_width(double value);
  double side_panels_width() const { return side_panels_width_; }
  void set_side_panels_width(double value);
  ControlsFocus* controls_focus() const { return controls_; }
  void set_controls_focus(ControlsFocus* focus);

  KORVO_SHELL_BOUND(KORVO_SHELL_BOUND_GETTER)
  KORVO_SHELL_HINT_SETS(KORVO_SHELL_HINT_SET_GETTER)

  // The focus scope's key handlers, with Qt's key code and auto-repeat flag: pressed answers
  // whether the key is taken; released takes every key. The event's time, and whether the window
  // saw the press as a repeat, come from the window's events, which pass through eventFilter
  // first.
  Q_INVOKABLE bool shell_key_pressed(int qt_key, bool auto_repeat) {
    return key_pressed(shell_key_of(qt_key), auto_repeat || key_event_repeat_, key_event_time_);
  }
  Q_INVOKABLE bool shell_key_released(int qt_key, bool auto_repeat) {
    key_released(shell_key_of(qt_key), auto_repeat, key_event_time_);
    return true;
  }
  // event_time: the key event's own time in milliseconds of the platform's clock, 0 if unknown.
  bool key_pressed(ShellKey key, bool auto_repeat, std::uint64_t event_time = 0);
  void key_released(ShellKey key, bool auto_repeat, std::uint64_t event_time = 0);
  // Before any item sees a key, a held key's repeats are dropped once a modal has opened or
  // closed since its press: what the press was meant for is gone, and whatever the keys now
  // answer (Report a problem, Uninstall, a file, the tile under a closed dialog) the user never
  // saw. Only a press made with the modal on the screen acts on it.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A modal opens or closes: the app menu, a dialog or the file picker (launcher_window_hold_keys).
  void modals_changed() { ++modal_serial_; }

  // The navigation: back (Escape), down, left, right, the secondary action (Space), activate
  // (Return), accepting the confirmation, the Escape press and Up.
  Q_INVOKABLE void launcher_shell_nav_back();
  Q_INVOKABLE void launcher_shell_nav_action();
  Q_INVOKABLE void launcher_shell_nav_left();
  Q_INVOKABLE void launcher_shell_nav_right();
  Q_INVOKABLE void launcher_shell_nav_secondary();
  Q_INVOKABLE void launcher_shell_nav_activate();
  Q_INVOKABLE void launcher_shell_confirm_accept();
  Q_INVOKABLE void launcher_shell_escape_pressed();
  Q_INVOKABLE void shell_move_up();
  // Focuses app tile n: the grid zone, the index (unchecked) and one more selection serial.
  Q_INVOKABLE void launcher_shell_focus_app_tile(int n);
  // Gives the keyboard back to the root focus scope: what a part that took it (a text field)
  // does when it is done with it.
  Q_INVOKABLE void return_focus();
  // Closes the launcher-wide identity page, if open, at once, and tells the application, whose
  // toggle follows: the shell's back and the page's close button. Closed at once, the page takes
  // no second click or Escape before the application's answer, which would open it again.
  Q_INVOKABLE void close_identity_page();
  // A dialog's backdrop dismisses only on a press that began once the dialog was on the screen:
  // a press meant for what was there before must not close what the user never saw. The
  // dialog reads the input clock when its first frame is presented, and asks about the last
  // press on the window (eventFilter keeps its stamp).
  Q_INVOKABLE double input_time_now() const { return double(input_clock_now()); }
  Q_INVOKABLE bool last_press_began_after(double shown) const {
    return press_began_after(press_time_, std::uint64_t(shown), input_clock_now());
  }
  // A text field's key before the field's own handling: Escape leaves the field and, in the
  // options view, is the shell's (a sheet's Back); in a one-line field Return leaves it too, and
  // Up and Down leave it and move as the shell moves. True when the key is taken; every other key
  // is the field's.
  Q_INVOKABLE bool field_key_pressed(int qt_key, bool auto_repeat, bool multi_line);
  // A read-only view's key before the view's own handling (the log text, which takes the
  // keyboard with a click to select): Escape gives the keyboard back to the root focus scope and
  // is the shell's, every other key (the selection's, the copy's) the view's. True when taken.
  Q_INVOKABLE bool view_key_pressed(int qt_key, bool auto_repeat);
  // What a row of the options list (option_rows) does: open its sheet, or ask to confirm its
  // action; for the keys and for a click on the row alike.
  Q_INVOKABLE void activate_option_row(int row);
  // Whether a modal is open: the app menu, the confirmation, the archive or the error dialog.
  // It takes every key: Return, Space and Escape act on it, the others do nothing.
  bool modal_open() const;

 signals:
  void window_width_changed();
  void rail_width_changed();
  void side_panels_width_changed();
  void controls_focus_changed();
  KORVO_SHELL_BOUND(KORVO_SHELL_BOUND_SIGNAL)

 private:
  void recompute();
  int app_rows() const;
  int store_rows() const;
  // A modal or the options view.
  bool layer_guard() const;
  void activate_rail_entry(int index);

  LauncherWindow& root_;
  QPointer<ControlsFocus> controls_;
  // When Return and Space were last released, by the events' own clock: a press at its key's
  // release time is the server's repeat even when Qt did not flag it. Not when they are handled:
  // a launcher held up under load handles a release late, just before the next real press.
  std::uint64_t enter_released_ = 0;
  std::uint64_t space_released_ = 0;
  std::uint64_t key_event_time_ = 0;
  bool key_event_repeat_ = false;
  // Every key as the window's events tell it, by its place or its code: down from its press to
  // its release, when it was released, and how many times a modal had opened or closed when it
  // was pressed.
  struct HeldKey {
    bool down = false;
    std::uint64_t released = 0;
    std::uint64_t modals = 0;
  };
  std::unordered_map<std::uint64_t, HeldKey> held_keys_;
  std::uint64_t modal_serial_ = 0;
  std::uint64_t press_time_ = 0;
  double window_width_ = 0;
  double rail_width_ = 0;
  double side_panels_width_ = 0;
  KORVO_SHELL_HINT_SETS(KORVO_SHELL_HINT_SET_MEMBER)
  KORVO_SHELL_BOUND(KORVO_SHELL_BOUND_MEMBER)
};

}  // namespace korvo::launcher
