#pragma once

// The controls sheet's focus: one numbering of everything focusable on the sheet, the position
// the keys and the pointer are on, and what confirming a position does. The page makes one and
// binds its models and texts to it; the shell's keys move it and confirm through it.
//
// Positions: 0 "No profile", 1..P the profiles, P + 1 and P + 2 the upper pair of starting
// points, P + 3 and P + 4 the lower pair; from editor_focus_start = P + 5 the editor (while
// editor_available): 0 the name, 1 the Android gamepads tile, 2 the touch controller tile, 3 the
// active action set tile, 4 "Listen & place", then the binding rows, the action set rows, the
// controller rows, the JSON switch and, while json_mode, the JSON import and copy buttons.

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvo::launcher {

class LauncherWindow;

class ControlsFocus : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The sheet's rows: the profiles, and the editor's binding, action set and controller rows;
  // item models (anything else counts as no rows).
  Q_PROPERTY(QObject* profiles READ profiles WRITE set_profiles NOTIFY changed)
  Q_PROPERTY(QObject* bindings READ bindings WRITE set_bindings NOTIFY changed)
  Q_PROPERTY(QObject* action_sets READ action_sets WRITE set_action_sets NOTIFY changed)
  Q_PROPERTY(QObject* controllers READ controllers WRITE set_controllers NOTIFY changed)
  Q_PROPERTY(bool editor_available READ editor_available WRITE set_editor_available NOTIFY changed)
  // The texts of the name and JSON fields as they are being edited.
  Q_PROPERTY(QString profile_name_text READ profile_name_text WRITE set_profile_name_text NOTIFY changed)
  Q_PROPERTY(QString profile_json_text READ profile_json_text WRITE set_profile_json_text NOTIFY changed)
  // The JSON editor is open; held here, so it outlives the editor's re-creation on every reload.
  Q_PROPERTY(bool json_mode READ json_mode WRITE set_json_mode NOTIFY changed)
  Q_PROPERTY(int focus_index READ focus_index WRITE set_focus_index NOTIFY changed)
  // On a focused binding row, its second button ("Remove") has the focus.
  Q_PROPERTY(bool row_action_focused READ row_action_focused WRITE set_row_action_focused NOTIFY changed)
  Q_PROPERTY(int profile_count READ profile_count NOTIFY changed)
  Q_PROPERTY(int editor_list_rows READ editor_list_rows NOTIFY changed)
  Q_PROPERTY(int editor_focus_start READ editor_focus_start NOTIFY changed)
  Q_PROPERTY(int editor_focus_count READ editor_focus_count NOTIFY changed)
  Q_PROPERTY(int focus_count READ focus_count NOTIFY changed)
  // The focus counted from the editor's first position.
  Q_PROPERTY(int focused_element READ focused_element NOTIFY changed)
  // The JSON editor's import and copy buttons, the last two positions, side by side.
  Q_PROPERTY(bool trailing_pair_enabled READ trailing_pair_enabled NOTIFY changed)
  // The focused binding row's index, or -1.
  Q_PROPERTY(int focused_binding READ focused_binding NOTIFY changed)

 public:
  explicit ControlsFocus(QObject* parent = nullptr);

  QAbstractItemModel* profiles() const { return profiles_; }
  void set_profiles(QObject* model) { set_model(profiles_, model); }
  QAbstractItemModel* bindings() const { return bindings_; }
  void set_bindings(QObject* model) { set_model(bindings_, model); }
  QAbstractItemModel* action_sets() const { return action_sets_; }
  void set_action_sets(QObject* model) { set_model(action_sets_, model); }
  QAbstractItemModel* controllers() const { return controllers_; }
  void set_controllers(QObject* model) { set_model(controllers_, model); }
  bool editor_available() const { return editor_available_; }
  void set_editor_available(bool value) { set(editor_available_, value); }
  QString profile_name_text() const { return profile_name_text_; }
  void set_profile_name_text(const QString& value) { set(profile_name_text_, value); }
  QString profile_json_text() const { return profile_json_text_; }
  void set_profile_json_text(const QString& value) { set(profile_json_text_, value); }
  bool json_mode() const { return json_mode_; }
  void set_json_mode(bool value) { set(json_mode_, value); }
  int focus_index() const { return focus_index_; }
  void set_focus_index(int value) { set(focus_index_, value); }
  bool row_action_focused() const { return row_action_focused_; }
  void set_row_action_focused(bool value) { set(row_action_focused_, value); }

  int profile_count() const;
  int editor_list_rows() const;
  int editor_focus_start() const;
  int editor_focus_count() const;
  int focus_count() const;
  int focused_element() const;
  bool trailing_pair_enabled() const;
  int focused_binding() const;

  // The keys: the focus moves on the sheet's grid, and never onto a binding row's second
  // button that the row does not have.
  void move_down();
  void move_up();
  void move_left();
  void move_right();
  // What the position does; `secondary` picks a binding row's second button. A row that is gone
  // by the time it is confirmed, or has no id, does nothing: an empty id could only be refused.
  Q_INVOKABLE void act(int position, bool secondary);
  // The keys' confirmation: the focused position.
  Q_INVOKABLE void activate() { act(focus_index_, row_action_focused_); }

 signals:
  void changed();

 private:
  template <class Value>
  void set(Value& member, const Value& value) {
    if (member == value) return;
    member = value;
    emit changed();
  }
  void set_model(QPointer<QAbstractItemModel>& member, QObject* object);
  // The root window of the engine that made this object.
  LauncherWindow* window() const;

  QPointer<QAbstractItemModel> profiles_;
  QPointer<QAbstractItemModel> bindings_;
  QPointer<QAbstractItemModel> action_sets_;
  QPointer<QAbstractItemModel> controllers_;
  bool editor_available_ = false;
  QString profile_name_text_;
  QString profile_json_text_;
  bool json_mode_ = false;
  int focus_index_ = 0;
  bool row_action_focused_ = false;
};

}  // namespace korvo::launcher
