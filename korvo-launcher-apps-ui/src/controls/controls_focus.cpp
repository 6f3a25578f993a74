#include "controls_focus.hpp"

#include <QQmlEngine>

#include <algorithm>
#include <array>

#include "launcher_shell.hpp"
#include "launcher_window.hpp"

namespace korvo::launcher {

namespace {

// The starting points in the chooser's order: the upper pair, then the lower one.
constexpr std::array<const char*, 4> starting_points = {"native_gamepad", "touch_dual_stick", "keyboard_mouse", "blank"};

int rows_of(const QAbstractItemModel* model) { return model ? model->rowCount() : 0; }

// A row's field by its role name, as it is now; empty when the model has no such row or role.
QString field(const QAbstractItemModel* model, int row, const QByteArray& name) {
  if (!model || row < 0 || row >= model->rowCount()) return {};
  const int role = model->roleNames().key(name, -1);
  if (role < 0) return {};
  return model->data(model->index(row, 0), role).toString();
}

}  // namespace

ControlsFocus::ControlsFocus(QObject* parent) : QObject(parent) {}

void ControlsFocus::set_model(QPointer<QAbstractItemModel>& member, QObject* object) {
  auto* model = qobject_cast<QAbstractItemModel*>(object);
  if (member == model) return;
  if (member) disconnect(member, nullptr, this, nullptr);
  member = model;
  if (model) {
    for (auto rows_moved : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
      connect(model, rows_moved, this, &ControlsFocus::changed);
    connect(model, &QAbstractItemModel::modelReset, this, &ControlsFocus::changed);
    connect(model, &QObject::destroyed, this, &ControlsFocus::changed);
  }
  emit changed();
}

int ControlsFocus::profile_count() const { return rows_of(profiles_); }
int ControlsFocus::editor_list_rows() const {
  return saturating_add(saturating_add(rows_of(bindings_), rows_of(action_sets_)), rows_of(controllers_));
}
int ControlsFocus::editor_focus_start() const { return saturating_add(profile_count(), 5); }
int ControlsFocus::editor_focus_count() const {
  return editor_available_ ? saturating_add(editor_list_rows(), json_mode_ ? 8 : 6) : 0;
}
int ControlsFocus::focus_count() const { return saturating_add(editor_focus_count(), editor_focus_start()); }
int ControlsFocus::focused_element() const { return saturating_add(focus_index_, -editor_focus_start()); }
bool ControlsFocus::trailing_pair_enabled() const { return editor_available_ && json_mode_; }

int ControlsFocus::focused_binding() const {
  const int d = focused_element();
  if (d < 5 || d >= saturating_add(rows_of(bindings_), 5)) return -1;
  return d - 5;
}

void ControlsFocus::move_down() {
  const int f = focus_index_;
  const int n = saturating_add(profile_count(), 1);
  const int editor = editor_focus_start();
  if (f == n || f == saturating_add(n, 1)) {
    set_focus_index(saturating_add(f, 2));
  } else if (saturating_add(n, 2) <= f && f < editor) {
    if (editor_available_) set_focus_index(editor);
  } else {
    set_focus_index(std::min(saturating_add(f, 1), saturating_add(focus_count(), -1)));
  }
  set_row_action_focused(false);
}

void ControlsFocus::move_up() {
  const int i = focus_index_;
  const int p = profile_count();
  if (saturating_add(p, 3) <= i && i < saturating_add(p, 5))
    set_focus_index(i - 2);
  else if (i == saturating_add(p, 1) || i == saturating_add(p, 2))
    set_focus_index(p);
  else
    set_focus_index(std::max(saturating_add(i, -1), 0));
  set_row_action_focused(false);
}

void ControlsFocus::move_left() {
  const int f = focus_index_;
  const int n = saturating_add(profile_count(), 1);
  if (f == saturating_add(n, 1) || f == saturating_add(n, 3))
    set_focus_index(f - 1);
  else if (focused_binding() >= 0)
    set_row_action_focused(false);
  else if (trailing_pair_enabled() && f == saturating_add(focus_count(), -1))
    set_focus_index(f - 1);
}

void ControlsFocus::move_right() {
  const int f = focus_index_;
  const int n = saturating_add(profile_count(), 1);
  const int k = focused_binding();
  if (f == n || f == saturating_add(n, 2))
    set_focus_index(saturating_add(f, 1));
  else if (k >= 0 && !field(bindings_, k, "secondary_label").isEmpty())
    set_row_action_focused(true);
  else if (trailing_pair_enabled() && f == saturating_add(focus_count(), -2))
    set_focus_index(saturating_add(f, 1));
}

LauncherWindow* ControlsFocus::window() const {
  QQmlEngine* engine = qmlEngine(this);
  return engine ? LauncherWindow::create(engine, nullptr) : nullptr;
}

void ControlsFocus::act(int position, bool secondary) {
  LauncherWindow* root = window();
  if (!root) return;
  SheetCalls& calls = root->sheet_calls();
  const int p = profile_count();
  if (position == 0) return calls.clear_app_input_profile();
  // A record without an id still goes to the handler, whose refusal is the user's answer.
  if (position >= 1 && position <= p) return calls.assign_input_profile(field(profiles_, position - 1, "id"));
  if (position > p && position <= saturating_add(p, 4))
    return calls.create_profile_from_template(QString::fromLatin1(starting_points[std::size_t(position - p - 1)]));
  if (!editor_available_ || position < editor_focus_start()) return;
  const int d = position - editor_focus_start();
  const int a = rows_of(bindings_), s = rows_of(action_sets_), k = rows_of(controllers_);
  switch (d) {
    case 0: return calls.controls_edit_a(profile_name_text_);
    case 1: return calls.controls_edit_g();
    case 2: return calls.controls_edit_h();
    case 3:
      if (s >= 2) calls.controls_edit_f();
      return;
    case 4: return calls.open_controls_editor();
    default: break;
  }
  if (d < 5 + a) {
    const QString id = field(bindings_, d - 5, "id");
    if (id.isEmpty()) return;
    if (!secondary)
      calls.controls_edit_d(id);
    else if (!field(bindings_, d - 5, "secondary_label").isEmpty())
      calls.controls_edit_b(id);
    return;
  }
  if (d < 5 + a + s) {
    if (const QString id = field(action_sets_, d - 5 - a, "id"); !id.isEmpty()) calls.controls_edit_e(id);
    return;
  }
  if (d < 5 + a + s + k) {
    if (const QString id = field(controllers_, d - 5 - a - s, "id"); !id.isEmpty()) calls.controls_edit_c(id);
    return;
  }
  const int j = d - 5 - a - s - k;
  if (j == 0)
    set_json_mode(!json_mode_);
  else if (json_mode_ && j == 1 && !profile_json_text_.isEmpty())
    calls.import_input_profile(profile_json_text_);
  else if (json_mode_ && j == 2 && !profile_json_text_.isEmpty())
    root->copy_profile_json();
}

}  // namespace korvo::launcher
