import QtQuick
import Korvo.Launcher

// The permissions sheet of the loaded app, with its inputs from the root window: made from its file
// once the first frame is on the screen (RootWindow.qml), so its type is loaded only then. It reads
// the root window by its id.
// qmllint disable unqualified
PermissionsPage {
    objectName: "PermissionsPage"
    sheet_open: LauncherWindow.app_settings_open && LauncherWindow.option_page === "permissions"
    selected_tab: LauncherWindow.permissions_tab
    permission_rows: LauncherWindow.permission_rows
    special_permission_rows: LauncherWindow.special_permission_rows
    sheet_width: root.width
    sheet_height: root.height
    sheet_subtitle: LauncherShell.settings_app_name
    desktop_mode: LauncherWindow.desktop_mode
    desktop_hints: LauncherShell.select_hints_desktop
    gamepad_hints: LauncherShell.select_hints_gamepad
    onClose_requested: LauncherWindow.option_page = ""
}
// qmllint enable unqualified
