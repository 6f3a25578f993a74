import QtQuick
import Korvo.Launcher

// The controls sheet of the loaded app, with its inputs from the root window: made from its file
// once the first frame is on the screen (RootWindow.qml), so its type is loaded only then. It reads
// the root window by its id.
// qmllint disable unqualified
ControlsPage {
    id: controls_page
    objectName: "ControlsPage"
    sheet_open: LauncherWindow.app_settings_open && LauncherWindow.option_page === "controls"
    sheet_width: root.width
    sheet_height: root.height
    sheet_subtitle: LauncherShell.settings_app_name
    desktop_mode: LauncherWindow.desktop_mode
    desktop_hints: LauncherShell.select_hints_desktop
    gamepad_hints: LauncherShell.select_hints_gamepad
    assigned_profile_label: LauncherWindow.controls_assigned_profile
    profile_options: LauncherWindow.controls_profile_rows
    editor_available: LauncherWindow.controls_editable
    binding_rows: LauncherWindow.controls_binding_rows
    action_rows: LauncherWindow.controls_action_rows
    action_set_rows: LauncherWindow.controls_activator_rows
    controller_rows: LauncherWindow.controls_controller_rows
    calibration_rows: LauncherWindow.controls_calibration_rows
    touch_layout_rows: LauncherWindow.controls_touch_layout_rows
    active_action_set_summary: LauncherWindow.controls_active_action_set
    touch_controller_summary: LauncherWindow.controls_editor_text_a
    android_gamepads_summary: LauncherWindow.controls_editor_text_b
    editor_message: LauncherWindow.controls_status
    editor_message_posts: LauncherWindow.controls_status_posts
    profile_name: LauncherWindow.controls_profile_name
    profile_json: LauncherWindow.controls_profile_json
    onClose_requested: LauncherWindow.option_page = ""
    // The shell's keys move the controls sheet's focus.
    Binding {
        target: LauncherShell
        property: "controls_focus"
        value: controls_page.focus_model
    }
}
// qmllint enable unqualified
