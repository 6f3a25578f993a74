#include "launcher_shell.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QVariant>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <span>

#include <time.h>

#include "launcher_window.hpp"

namespace korvo::launcher {

int saturating_add(int value, int step) {
  const long long sum = static_cast<long long>(value) + step;
  return int(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

int saturating_int(double value) {
  if (std::isnan(value)) return 0;
  if (value >= double(INT_MAX)) return INT_MAX;
  if (value <= double(INT_MIN)) return INT_MIN;
  return int(value);
}

double grid_width_for(double window_width, double rail_width, double side_panels_width) {
  const double width = window_width - rail_width - side_panels_width - 64;
  // NaN too gives no width.
  return width > 0 ? width : 0;
}

int grid_columns_for(double grid_width, int rows) {
  double columns = std::floor((grid_width + 22) / 170);
  columns = std::min(columns, double(std::max(rows, 1)));
  return saturating_int(std::max(columns, 1.0));
}

namespace {

// X11 repeats a held key as a release and a press stamped with one time (a millisecond apart
// at most, should the server's clock tick between them), and Qt flags the press only when it
// sees both together. A press a few milliseconds after its release is no repeat: a fast typist
// or a test's tool pressed again.
bool repeats_release(std::uint64_t press, std::uint64_t released) {
  return press != 0 && released != 0 && press >= released && press - released <= 1;
}

// The quotient rounded down and the remainder taken non-negative, for negative indices too.
int floor_div(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int floor_mod(int a, int b) { return a - floor_div(a, b) * b; }

int clamp_index(int value, int count) { return std::min(std::max(value, 0), count - 1); }

bool same(double a, double b) { return std::abs(a - b) < 0.000001; }
template <class T>
bool same(const T& a, const T& b) {
  return a == b;
}

}  // namespace

int grid_row_of(int index, int columns) { return columns >= 1 ? floor_div(index, columns) : 0; }

int grid_row_count_for(int rows, int columns) {
  if (rows < 1 || columns < 1) return 0;
  return floor_div(rows - 1, columns) + 1;
}

ShellKey shell_key_of(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Up: return ShellKey::up;
    case Qt::Key_Down: return ShellKey::down;
    case Qt::Key_Left: return ShellKey::left;
    case Qt::Key_Right: return ShellKey::right;
    case Qt::Key_Return:
    case Qt::Key_Enter: return ShellKey::enter;
    case Qt::Key_Space: return ShellKey::space;
    case Qt::Key_Escape: return ShellKey::escape;
    case Qt::Key_Tab: return ShellKey::tab;
    case Qt::Key_Backtab: return ShellKey::backtab;
    case Qt::Key_Delete: return ShellKey::delete_key;
    case Qt::Key_F9: return ShellKey::f9;
    default: return ShellKey::other;
  }
}

bool press_began_after(std::uint64_t press, std::uint64_t shown, std::uint64_t now) {
  if (press == 0) return true;
  // Differences of 32-bit stamps, which wrap every 49 days.
  const auto apart = [](std::uint64_t later, std::uint64_t earlier) {
    return std::int32_t(std::uint32_t(later) - std::uint32_t(earlier));
  };
  const std::int32_t age = apart(now, press);
  if (age > 60'000 || age < -60'000) return true;
  return apart(press, shown) >= 0;
}

std::uint64_t input_clock_now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec) / 1'000'000;
}

ConfirmTexts confirm_texts(const QString& action, const QString& name, const QString& detail) {
  if (action == QLatin1String("uninstall"))
    return {QStringLiteral("Uninstall this app?"),
            QStringLiteral("This removes the app and all of its data from this device."), QStringLiteral("Uninstall"),
            true};
  if (action == QLatin1String("clear_data"))
    return {QStringLiteral("Clear data for this app?"),
            QStringLiteral("This permanently deletes the app's saved data, settings, and cache. This can't be undone."),
            QStringLiteral("Clear data"), false};
  if (action == QLatin1String("install_unsigned"))
    return {QStringLiteral("Install unverified extension?"),
            name + QStringLiteral(": ") + detail +
                QStringLiteral(". It runs outside the app sandbox, with the same access to your files and devices as "
                               "you. Install it only if you trust where it came from."),
            QStringLiteral("Install anyway"), true};
  return {QString(), QString(), QStringLiteral("Uninstall"), false};
}

LauncherShell::LauncherShell(LauncherWindow& root) : QObject(nullptr), root_(root) {
  const auto hints = [](RowModel<HintRecord>& set, std::initializer_list<HintRecord> records) {
    set.publish(std::vector<HintRecord>(records));
  };
  const HintRecord back_gamepad{"B", "Back", "neutral"};
  const HintRecord back_desktop{"Esc", "Back", "neutral"};
  hints(apps_hints_gamepad_, {{"A", "Open", "accent"}, {"Y", "App options", "gold"}, back_gamepad});
  hints(apps_hints_desktop_, {{"L", "Open", "accent"}, {"R", "Options", "gold"}, back_desktop});
  hints(extensions_hints_gamepad_, {{"A", "Install", "accent"}, {"Y", "Uninstall", "gold"}, back_gamepad});
  hints(extensions_hints_desktop_, {{"L", "Install", "accent"}, {"R", "Uninstall", "gold"}, back_desktop});
  hints(select_hints_gamepad_, {{"A", "Select", "accent"}, back_gamepad});
  hints(select_hints_desktop_, {{"L", "Select", "accent"}, back_desktop});
  hints(stores_hints_gamepad_, {{"A", "Install", "accent"}, back_gamepad});
  hints(stores_hints_desktop_, {{"L", "Install", "accent"}, back_desktop});

  for (auto changed : {&LauncherWindow::app_stores_open_changed, &LauncherWindow::extensions_open_changed,
                       &LauncherWindow::settings_open_changed, &LauncherWindow::desktop_mode_changed,
                       &LauncherWindow::selected_app_index_changed, &LauncherWindow::app_grid_rows_changed,
                       &LauncherWindow::confirm_action_changed, &LauncherWindow::confirm_name_changed,
                       &LauncherWindow::confirm_detail_changed, &LauncherWindow::settings_package_changed})
    connect(&root_, changed, this, &LauncherShell::recompute);
  connect(root_.app_grid_rows(), &RecordListModel::count_changed, this, &LauncherShell::recompute);
  for (auto changed : {&LauncherWindow::app_menu_open_changed, &LauncherWindow::confirm_open_changed,
                       &LauncherWindow::error_open_changed, &LauncherWindow::archive_dialog_open_changed})
    connect(&root_, changed, this, &LauncherShell::modals_changed);
  connect(this, &LauncherShell::window_width_changed, this, &LauncherShell::recompute);
  connect(this, &LauncherShell::rail_width_changed, this, &LauncherShell::recompute);
  connect(this, &LauncherShell::side_panels_width_changed, this, &LauncherShell::recompute);
  recompute();
}

void LauncherShell::set_window_width(double value) {
  if (same(window_width_, value)) return;
  window_width_ = value;
  emit window_width_changed();
}

void LauncherShell::set_rail_width(double value) {
  if (same(rail_width_, value)) return;
  rail_width_ = value;
  emit rail_width_changed();
}

void LauncherShell::set_side_panels_width(double value) {
  if (same(side_panels_width_, value)) return;
  side_panels_width_ = value;
  emit side_panels_width_changed();
}

void LauncherShell::set_controls_focus(ControlsFocus* focus) {
  if (controls_ == focus) return;
  controls_ = focus;
  emit controls_focus_changed();
}

void LauncherShell::recompute() {
  const LauncherWindow& r = root_;
  const bool apps_page_active = !r.app_stores_open() && !r.extensions_open() && !r.settings_open();
  const double grid_width = grid_width_for(window_width_, rail_width_, side_panels_width_);
  const int grid_columns = grid_columns_for(grid_width, app_rows());
  const int selected_app_row = grid_row_of(r.selected_app_index(), grid_columns);
  const int grid_row_count = grid_row_count_for(app_rows(), grid_columns);
  const ConfirmTexts texts = confirm_texts(r.confirm_action(), r.confirm_name(), r.confirm_detail());
  const QString& confirm_title = texts.title;
  const QString& confirm_message = texts.message;
  const QString& confirm_button_label = texts.button_label;
  const bool confirm_destructive = texts.destructive;
  // The page flags in this order: App Stores wins over Extensions, Extensions over Settings.
  const bool desktop = r.desktop_mode();
  RecordListModel* current_hints = r.app_stores_open() ? (desktop ? &stores_hints_desktop_ : &stores_hints_gamepad_)
                                   : r.extensions_open()
                                       ? (desktop ? &extensions_hints_desktop_ : &extensions_hints_gamepad_)
                                   : r.settings_open() ? (desktop ? &select_hints_desktop_ : &select_hints_gamepad_)
                                                       : (desktop ? &apps_hints_desktop_ : &apps_hints_gamepad_);
  // The options view's header: the focused tile's, while it is the app the view shows.
  const auto& tiles = r.app_grid_rows_model().rows();
  const int focused = r.selected_app_index();
  const AppTileData* tile = focused >= 0 && focused < int(tiles.size()) ? &tiles[std::size_t(focused)] : nullptr;
  const bool selection_is_settings_app = tile && tile->package == r.settings_package();
  if (!selection_is_settings_app) tile = nullptr;
  const QString settings_app_name = tile ? tile->name : r.settings_package();
  const QString settings_app_detail = tile ? tile->icon_text : QString();
  const QString settings_app_version = tile ? tile->aux_text : QString();
  const QString settings_app_icon = tile ? tile->icon.url() : QString();
  const bool settings_app_has_icon = tile && tile->has_icon;
  const QColor settings_app_accent = tile ? tile->accent : QColor(0x3e, 0xa6, 0xff);
#define KORVO_SHELL_UPDATE(type, name) \
  if (!same(name##_, name)) {          \
    name##_ = name;                    \
    emit name##_changed();             \
  }
  KORVO_SHELL_BOUND(KORVO_SHELL_UPDATE)
#undef KORVO_SHELL_UPDATE
}

int LauncherShell::app_rows() const { return int(root_.app_grid_rows_model().rows().size()); }
int LauncherShell::store_rows() const { return int(root_.app_store_rows_model().rows().size()); }

bool LauncherShell::modal_open() const {
  const LauncherWindow& r = root_;
  return r.app_menu_open() || r.confirm_open() || r.archive_dialog_open() || r.error_open();
}

bool LauncherShell::layer_guard() const { return modal_open() || root_.app_settings_open(); }

void LauncherShell::launcher_shell_focus_app_tile(int n) {
  root_.set_focus_zone(AppGrid);
  root_.set_selected_app_index(n);
  root_.set_selection_serial(saturating_add(root_.selection_serial(), 1));
}

void LauncherShell::return_focus() { launcher_window_return_focus(root_); }

void LauncherShell::close_identity_page() {
  if (!root_.identity_open()) return;
  root_.set_identity_open(false);
  root_.open_device_identity();
}

bool LauncherShell::key_pressed(ShellKey key, bool auto_repeat, std::uint64_t event_time) {
  LauncherWindow& r = root_;
  if (r.switcher_open()) {
    switch (key) {
      case ShellKey::left: r.switcher_move(-1); break;
      case ShellKey::right: r.switcher_move(1); break;
      case ShellKey::enter: r.switcher_activate(); break;
      case ShellKey::space:
      case ShellKey::delete_key:
      case ShellKey::f9: r.switcher_close_app(); break;
      case ShellKey::escape:
        // The press that opened the switcher by its hold keeps repeating until it is released.
        if (!r.escape_hold_fired()) r.hide_switcher();
        break;
      case ShellKey::tab:
      case ShellKey::backtab: r.switcher_configure(); break;
      default: break;
    }
    return true;
  }
  // The switcher's exit fade swallows every key.
  if (r.switcher_key_block()) return true;
  // A held Return or Space must not answer a modal the first press opened or left open: its
  // repeats would accept an uninstall the user never saw.
  const bool modal = modal_open();
  if (key == ShellKey::enter || key == ShellKey::space) {
    if (repeats_release(event_time, key == ShellKey::enter ? enter_released_ : space_released_)) auto_repeat = true;
  }
  // Return, Space and Escape act on the topmost layer: each function looks at the modals first.
  switch (key) {
    case ShellKey::enter:
      if (!(auto_repeat && modal)) launcher_shell_nav_activate();
      return true;
    case ShellKey::space:
      if (!(auto_repeat && modal)) launcher_shell_nav_secondary();
      return true;
    case ShellKey::escape:
      if (!auto_repeat) launcher_shell_escape_pressed();
      return true;
    default: break;
  }
  // A modal takes every other key and does nothing with it: the page, the options view or the
  // sheet behind it stays as the user left it, and no switcher opens under it.
  if (modal) return true;
  switch (key) {
    case ShellKey::down: launcher_shell_nav_action(); return true;
    case ShellKey::up: shell_move_up(); return true;
    case ShellKey::left: launcher_shell_nav_left(); return true;
    case ShellKey::right: launcher_shell_nav_right(); return true;
    case ShellKey::tab:
    case ShellKey::backtab:
      if (!r.desktop_mode()) r.show_switcher();
      return true;
    default: return false;
  }
}

bool LauncherShell::field_key_pressed(int qt_key, bool auto_repeat, bool multi_line) {
  const ShellKey key = shell_key_of(qt_key);
  const bool one_line_exit = key == ShellKey::enter || key == ShellKey::up || key == ShellKey::down;
  if (key != ShellKey::escape && (multi_line || !one_line_exit)) return false;
  return_focus();
  // A field outside the options view is the identity page's beside the pages: there Escape only
  // gives the keys back, so leaving the field loses nothing typed, and the next Escape closes it.
  if (key == ShellKey::escape && !root_.app_settings_open()) return true;
  if (key != ShellKey::enter) key_pressed(key, auto_repeat || key_event_repeat_, key_event_time_);
  return true;
}

bool LauncherShell::view_key_pressed(int qt_key, bool auto_repeat) {
  if (shell_key_of(qt_key) != ShellKey::escape) return false;
  return_focus();
  key_pressed(ShellKey::escape, auto_repeat || key_event_repeat_, key_event_time_);
  return true;
}

namespace {

// The key's place on the keyboard where the platform says it, so that a Tab pressed with Shift
// (Backtab) and released without it is one key; else its code.
std::uint64_t held_key_of(const QKeyEvent& key) {
  if (key.nativeScanCode() != 0) return std::uint64_t(1) << 32 | key.nativeScanCode();
  return std::uint32_t(key.key());
}

}  // namespace

bool LauncherShell::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      key_event_time_ = key->timestamp();
      HeldKey& held = held_keys_[held_key_of(*key)];
      // A press while the key is down is the server's repeat too, however Qt flags it. Only a
      // press Qt takes for the user's puts the key down: the repeats Qt flags follow one.
      key_event_repeat_ = key->isAutoRepeat() || held.down || repeats_release(key_event_time_, held.released);
      if (!key->isAutoRepeat()) held.down = true;
      if (!key_event_repeat_) held.modals = modal_serial_;
      else if (held.modals != modal_serial_) return true;
      break;
    }
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      key_event_time_ = key->timestamp();
      // A repeat's release, when Qt saw its press with it, is no release.
      if (!key->isAutoRepeat()) {
        HeldKey& held = held_keys_[held_key_of(*key)];
        held.down = false;
        held.released = key_event_time_;
      }
      break;
    }
    // Keys released while another window has the keyboard never reach this one: its next press
    // is the user's.
    case QEvent::FocusOut: held_keys_.clear(); break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin: press_time_ = static_cast<QInputEvent*>(event)->timestamp(); break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

void LauncherShell::key_released(ShellKey key, bool auto_repeat, std::uint64_t event_time) {
  if (key == ShellKey::enter) enter_released_ = event_time;
  if (key == ShellKey::space) space_released_ = event_time;
  // X11 repeats a held key as release and press pairs: only the real release ends the hold.
  if (key != ShellKey::escape || auto_repeat) return;
  LauncherWindow& r = root_;
  if (r.escape_hold_fired()) {
    r.set_escape_hold_fired(false);
    return;
  }
  if (r.escape_held() && !r.switcher_open()) {
    r.set_escape_held(false);
    launcher_shell_nav_back();
  }
}

void LauncherShell::launcher_shell_escape_pressed() {
  LauncherWindow& r = root_;
  if (r.switcher_open() || r.desktop_mode() || r.app_menu_open() || r.confirm_open() || r.app_settings_open() ||
      r.archive_dialog_open() || r.error_open()) {
    launcher_shell_nav_back();
    return;
  }
  // The hold-to-switch timer runs while Escape is held on the plain main view.
  r.set_escape_held(true);
}

void LauncherShell::launcher_shell_nav_back() {
  LauncherWindow& r = root_;
  if (r.archive_dialog_open()) {
    // A running archive keeps its dialog.
    if (!r.archive_busy()) {
      r.set_archive_dialog_open(false);
      r.set_archive_detail(QString());
    }
    return;
  }
  if (r.error_open()) {
    r.set_error_open(false);
    return;
  }
  if (r.confirm_open()) {
    // Cancelling only closes: the action and its targets stay until the next opener writes them.
    r.set_confirm_open(false);
    return;
  }
  if (r.app_menu_open()) {
    r.set_app_menu_open(false);
    return;
  }
  if (!r.option_page().isEmpty()) {
    r.set_option_page(QString());
    return;
  }
  if (r.app_settings_open()) {
    r.close_app_settings();
    return;
  }
  // The side panels, one a press: the logs panel first, which lies in front of the identity page
  // where the two meet, then the identity page. Each is closed here at once, so a second Escape
  // before the application's answer arrives goes on to the next instead of meeting the same
  // panel again (or, for the identity page's toggle, opening it again).
  if (r.logs_open()) {
    r.set_logs_open(false);
    r.close_logs();
    return;
  }
  if (r.identity_open()) {
    close_identity_page();
    return;
  }
  switch (r.focus_zone()) {
    case SettingsList:
      if (r.settings_open()) r.set_focus_zone(Rail);
      break;
    case AppsToolbar:
      if (apps_page_active_ && app_rows() > 0)
        launcher_shell_focus_app_tile(r.selected_app_index());
      else
        r.set_focus_zone(Rail);
      break;
    case AppGrid:
    case AppStoresList: r.set_focus_zone(Rail); break;
    default: break;
  }
}

void LauncherShell::launcher_shell_nav_action() {
  LauncherWindow& r = root_;
  if (r.app_settings_open() && !r.confirm_open() && !r.error_open()) {
    if (option_page_of(r.option_page()) == OptionRows::Controls) {
      if (controls_) controls_->move_down();
    } else if (r.option_page().isEmpty()) {
      r.set_settings_focus_row(std::min(saturating_add(r.settings_focus_row(), 1), int(option_rows.size()) - 1));
    }
    return;
  }
  const int zone = r.focus_zone();
  if (zone == SettingsList && r.settings_open()) {
    r.set_settings_list_focus_index(std::min(saturating_add(r.settings_list_focus_index(), 1), 1));
    return;
  }
  if (layer_guard() || r.switcher_open()) return;
  const int rows = app_rows();
  const int i = r.selected_app_index();
  const int c = grid_columns_;
  switch (zone) {
    case AppStoresList:
      r.set_list_focus_index(std::max(std::min(saturating_add(r.list_focus_index(), 1), store_rows() - 1), 0));
      break;
    case Rail: r.set_rail_focus_index(std::min(saturating_add(r.rail_focus_index(), 1), r.show_diagnostic_actions() ? 7 : 5)); break;
    case AppsToolbar:
      if (apps_page_active_ && rows > 0) launcher_shell_focus_app_tile(clamp_index(i, rows));
      break;
    default:
      // Not from the last grid row; a shorter last row takes its last tile.
      if (apps_page_active_ && rows > 0 && floor_div(rows - 1, c) > floor_div(i, c))
        launcher_shell_focus_app_tile(std::min(saturating_add(i, c), rows - 1));
      break;
  }
}

void LauncherShell::shell_move_up() {
  LauncherWindow& r = root_;
  const auto decremented = [](int value) { return std::max(saturating_add(value, -1), 0); };
  if (r.app_settings_open() && !r.confirm_open() && !r.error_open()) {
    if (option_page_of(r.option_page()) == OptionRows::Controls) {
      if (controls_) controls_->move_up();
    } else if (r.option_page().isEmpty()) {
      r.set_settings_focus_row(decremented(r.settings_focus_row()));
    }
    return;
  }
  const int zone = r.focus_zone();
  if (zone == SettingsList && r.settings_open()) {
    r.set_settings_list_focus_index(decremented(r.settings_list_focus_index()));
    return;
  }
  if (layer_guard()) return;
  switch (zone) {
    case AppStoresList: r.set_list_focus_index(decremented(r.list_focus_index())); return;
    case Rail: r.set_rail_focus_index(decremented(r.rail_focus_index())); return;
    case AppsToolbar: return;
    default: break;
  }
  if (!apps_page_active_ || app_rows() < 1) return;
  const int i = r.selected_app_index();
  if (i < grid_columns_) {
    r.set_focus_zone(AppsToolbar);
    r.set_toolbar_focus_index(0);
  } else {
    launcher_shell_focus_app_tile(saturating_add(i, -grid_columns_));
  }
}

void LauncherShell::launcher_shell_nav_left() {
  LauncherWindow& r = root_;
  if (r.app_settings_open()) {
    if (option_page_of(r.option_page()) == OptionRows::Controls && controls_) controls_->move_left();
    return;
  }
  const int zone = r.focus_zone();
  if (zone == SettingsList && r.settings_open()) {
    r.set_focus_zone(Rail);
    return;
  }
  if (layer_guard()) return;
  switch (zone) {
    case AppStoresList: r.set_focus_zone(Rail); break;
    case AppsToolbar:
      if (r.toolbar_focus_index() == 1)
        r.set_toolbar_focus_index(0);
      else
        r.set_focus_zone(Rail);
      break;
    case AppGrid: {
      const int i = r.selected_app_index();
      if (!apps_page_active_ || floor_mod(i, grid_columns_) == 0)
        r.set_focus_zone(Rail);
      else
        launcher_shell_focus_app_tile(saturating_add(i, -1));
      break;
    }
    default: break;
  }
}

void LauncherShell::launcher_shell_nav_right() {
  LauncherWindow& r = root_;
  if (r.app_settings_open()) {
    if (option_page_of(r.option_page()) == OptionRows::Controls && controls_) controls_->move_right();
    return;
  }
  if (layer_guard()) return;
  const int zone = r.focus_zone();
  if (zone == SettingsList && r.settings_open()) return;
  const int rows = app_rows();
  const int i = r.selected_app_index();
  switch (zone) {
    case Rail:
      if (r.settings_open() && r.rail_focus_index() == 3) {
        r.set_focus_zone(SettingsList);
      } else if (r.app_stores_open() && store_rows() >= 1) {
        r.set_focus_zone(AppStoresList);
        r.set_list_focus_index(clamp_index(r.list_focus_index(), store_rows()));
      } else if (apps_page_active_ && rows >= 1) {
        launcher_shell_focus_app_tile(clamp_index(i, rows));
      } else if (apps_page_active_) {
        r.set_focus_zone(AppsToolbar);
        r.set_toolbar_focus_index(0);
      }
      break;
    case AppsToolbar:
      if (r.toolbar_focus_index() == 0) r.set_toolbar_focus_index(1);
      break;
    default:
      // No column test: the last tile of a row moves on to the next row's first.
      if (apps_page_active_ && rows >= 1) launcher_shell_focus_app_tile(std::min(saturating_add(i, 1), rows - 1));
      break;
  }
}

void LauncherShell::launcher_shell_nav_secondary() {
  LauncherWindow& r = root_;
  // Only a finished archive with a path has one to copy.
  if (r.archive_dialog_open() && !r.archive_busy() && r.archive_error().isEmpty() && !r.archive_path().isEmpty()) {
    r.copy_archive_path(r.archive_path());
    return;
  }
  if (layer_guard()) return;
  const int i = r.selected_app_index();
  const auto& rows = r.app_grid_rows_model().rows();
  if (r.focus_zone() == AppGrid && apps_page_active_ && i >= 0 && i < int(rows.size()))
    r.open_app_settings(rows[std::size_t(i)].package);
}

void LauncherShell::launcher_shell_nav_activate() {
  LauncherWindow& r = root_;
  if (r.archive_dialog_open()) {
    if (r.archive_busy()) return;
    // Without an error but also without a path, the archive failed all the same: retry it.
    if (r.archive_error().isEmpty() && !r.archive_path().isEmpty())
      r.open_archive_directory(r.archive_path());
    else
      r.create_diagnostic_archive();
    return;
  }
  if (r.error_open()) {
    r.set_error_open(false);
    r.report_problem();
    return;
  }
  if (r.confirm_open()) {
    launcher_shell_confirm_accept();
    return;
  }
  if (r.app_settings_open()) {
    if (option_page_of(r.option_page()) == OptionRows::Controls) {
      if (controls_) controls_->activate();
    } else if (r.option_page().isEmpty()) {
      activate_option_row(r.settings_focus_row());
    }
    return;
  }
  if (layer_guard()) return;
  const int zone = r.focus_zone();
  if (zone == SettingsList && r.settings_open()) {
    if (r.settings_list_focus_index() == 0) {
      if (r.audio_diagnostics_loaded() && !r.audio_diagnostics_loading() && !r.audio_diagnostics_saving())
        r.set_audio_diagnostics(!r.audio_diagnostics_enabled());
    } else if (r.graphics_diagnostics_loaded() && !r.graphics_diagnostics_loading() &&
               !r.graphics_diagnostics_saving()) {
      r.set_graphics_diagnostics(!r.graphics_diagnostics_enabled());
    }
    return;
  }
  if (zone == AppStoresList) {
    const int k = r.list_focus_index();
    const auto& stores = r.app_store_rows_model().rows();
    if (k < 0 || k >= int(stores.size())) return;
    const StoreListRow& row = stores[std::size_t(k)];
    if (row.installed)
      r.open_app_store(row.store_id);
    else if (!row.installing)
      r.install_app_store(row.store_id);
    return;
  }
  if (zone == Rail) {
    activate_rail_entry(r.rail_focus_index());
    return;
  }
  if (zone == AppsToolbar) {
    if (r.toolbar_focus_index() == 1)
      r.install_from_files();
    else
      r.set_search_focus_request(saturating_add(r.search_focus_request(), 1));
    return;
  }
  const int i = r.selected_app_index();
  const auto& rows = r.app_grid_rows_model().rows();
  if (apps_page_active_ && i >= 0 && i < int(rows.size())) r.launch_app(rows[std::size_t(i)].package);
}

void LauncherShell::activate_rail_entry(int index) {
  using Entry = void (LauncherWindow::*)();
  // The diagnostic entries take 4 and 5 while they exist and move the last two down.
  static constexpr std::array<Entry, 6> entries = {
      &LauncherWindow::show_apps,     &LauncherWindow::show_app_stores, &LauncherWindow::show_extensions,
      &LauncherWindow::show_settings, &LauncherWindow::report_problem,  &LauncherWindow::quit_launcher};
  static constexpr std::array<Entry, 8> with_diagnostics = {
      &LauncherWindow::show_apps,        &LauncherWindow::show_app_stores,
      &LauncherWindow::show_extensions,  &LauncherWindow::show_settings,
      &LauncherWindow::copy_bundle_path, &LauncherWindow::create_diagnostic_archive,
      &LauncherWindow::report_problem,   &LauncherWindow::quit_launcher};
  const std::span<const Entry> rail = root_.show_diagnostic_actions() ? std::span<const Entry>(with_diagnostics)
                                                                      : std::span<const Entry>(entries);
  if (index >= 0 && index < int(rail.size())) (root_.*rail[std::size_t(index)])();
}

void LauncherShell::activate_option_row(int row) {
  LauncherWindow& r = root_;
  if (row < 0 || row >= int(option_rows.size())) return;
  const OptionRow& option = option_rows[std::size_t(row)];
  if (option.page != OptionRows::None) {
    r.set_option_page(option_page_name(option.page));
    return;
  }
  // No package, no app to ask about.
  if (r.settings_package().isEmpty()) return;
  // The opener writes the dialog's targets first and opens it last.
  r.set_confirm_package(r.settings_package());
  r.set_confirm_action(QString::fromUtf8(option.id.data(), qsizetype(option.id.size())));
  r.set_confirm_open(true);
}

void LauncherShell::launcher_shell_confirm_accept() {
  LauncherWindow& r = root_;
  if (!r.confirm_open()) return;
  r.confirm_accepted();
  r.set_confirm_open(false);
  const QString action = r.confirm_action();
  const QString package = r.confirm_package();
  if (action == QLatin1String("uninstall") && !package.isEmpty()) {
    r.uninstall_app(package);
  } else if (action == QLatin1String("clear_data") && !package.isEmpty()) {
    r.clear_app_data(package);
  } else if (action == QLatin1String("install_unsigned") && !r.confirm_path().isEmpty()) {
    // An empty path is no bundle to install, as an empty package is no app.
    r.install_unsigned_package(r.confirm_path());
  }
  r.set_confirm_action(QString());
  if (r.app_settings_open()) r.close_app_settings();
}

}  // namespace korvo::launcher
