import QtQuick
import Korvo.Launcher

// The options list of the loaded app, with its inputs from the root window: made from its file once
// the first frame is on the screen (RootWindow.qml), so its type is loaded only then. It reads the
// root window by its id.
// qmllint disable unqualified
AppSettingsPage {
    objectName: "AppSettingsPage"
    open: LauncherWindow.app_settings_open
    page_width: root.width
    page_height: root.height
    package_name: LauncherWindow.settings_package
    app_name: LauncherShell.settings_app_name
    version_text: LauncherShell.settings_app_version !== "" ? "Version " + LauncherShell.settings_app_version : ""
    app_icon: LauncherShell.settings_app_icon
    app_has_icon: LauncherShell.settings_app_has_icon
    app_accent: LauncherShell.settings_app_accent
    // The app's initial, drawn as the letter tile; with none (another tile selected) the
    // generic glyph.
    app_glyph: LauncherShell.settings_app_detail
    controls_profile_name: LauncherWindow.controls_assigned_profile
    identity_profile: LauncherWindow.app_identity_profile
    custom_identity_name: LauncherWindow.app_identity_model
    graphics_mode: LauncherWindow.app_graphics_backend
    keyboard_mouse_mode: LauncherWindow.desktop_mode
    selected_row: LauncherWindow.settings_focus_row
    onRow_activated: row => LauncherShell.activate_option_row(row)
    onBack: LauncherWindow.close_app_settings()
}
// qmllint enable unqualified
