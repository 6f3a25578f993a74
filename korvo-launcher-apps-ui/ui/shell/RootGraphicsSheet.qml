import QtQuick
import Korvo.Launcher

// The graphics sheet of the loaded app, with its inputs from the root window: made from its file
// once the first frame is on the screen (RootWindow.qml), so its type is loaded only then. It reads
// the root window by its id.
// qmllint disable unqualified
GraphicsPage {
    objectName: "GraphicsPage"
    sheet_open: LauncherWindow.app_settings_open && LauncherWindow.option_page === "graphics"
    current_graphics_mode: LauncherWindow.app_graphics_backend
    current_render_resolution: LauncherWindow.app_render_resolution
    global_render_resolution: LauncherWindow.global_render_resolution
    current_abi_preference: LauncherWindow.app_abi_preference
    abi_section_visible: LauncherWindow.app_abi_setting_available
    x86_64_choice_available: LauncherWindow.app_force_x86_64_available
    arm64_choice_available: LauncherWindow.app_force_arm64_v8a_available
    app_native_code_mode: LauncherWindow.app_native_code_mode
    app_selected_abi: LauncherWindow.app_selected_native_abi
    sheet_width: root.width
    sheet_height: root.height
    sheet_subtitle: LauncherShell.settings_app_name
    desktop_mode: LauncherWindow.desktop_mode
    desktop_hints: LauncherShell.select_hints_desktop
    gamepad_hints: LauncherShell.select_hints_gamepad
    onClose_requested: LauncherWindow.option_page = ""
}
// qmllint enable unqualified
