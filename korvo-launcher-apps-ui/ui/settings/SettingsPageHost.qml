import QtQuick
import Korvo.Launcher

// The holder of the launcher's settings page: the page's inputs from the root, its callbacks to
// the root's. A switch moved with the pointer hands the keyboard back to the shell first.
Item {
    id: host
    // The narrowest the page lays out in.
    implicitWidth: settings_page.implicitWidth

    SettingsPage {
        id: settings_page
        objectName: "SettingsPage"
        anchors.fill: parent
        audio_diagnostics_enabled: LauncherWindow.audio_diagnostics_enabled
        audio_diagnostics_error: LauncherWindow.audio_diagnostics_error
        audio_diagnostics_focused: LauncherWindow.focus_zone === LauncherShell.SettingsList && LauncherWindow.settings_list_focus_index === 0
        audio_diagnostics_loaded: LauncherWindow.audio_diagnostics_loaded
        audio_diagnostics_loading: LauncherWindow.audio_diagnostics_loading
        audio_diagnostics_restart_needed: LauncherWindow.audio_diagnostics_restart_needed
        audio_diagnostics_saving: LauncherWindow.audio_diagnostics_saving
        audio_diagnostics_status: LauncherWindow.audio_diagnostics_status
        graphics_diagnostics_enabled: LauncherWindow.graphics_diagnostics_enabled
        graphics_diagnostics_error: LauncherWindow.graphics_diagnostics_error
        graphics_diagnostics_focused: LauncherWindow.focus_zone === LauncherShell.SettingsList && LauncherWindow.settings_list_focus_index === 1
        graphics_diagnostics_loaded: LauncherWindow.graphics_diagnostics_loaded
        graphics_diagnostics_loading: LauncherWindow.graphics_diagnostics_loading
        graphics_diagnostics_restart_needed: LauncherWindow.graphics_diagnostics_restart_needed
        graphics_diagnostics_saving: LauncherWindow.graphics_diagnostics_saving
        graphics_diagnostics_status: LauncherWindow.graphics_diagnostics_status
        onSet_audio_diagnostics: enabled => {
            host.return_focus()
            LauncherWindow.set_audio_diagnostics(enabled)
        }
        onSet_graphics_diagnostics: enabled => {
            host.return_focus()
            LauncherWindow.set_graphics_diagnostics(enabled)
        }
        onOpen_device_identity: LauncherWindow.open_device_identity()
    }

    function return_focus() {
        return_focus_of(Window.window)
    }
    // The root window's own function, which a QQuickWindow does not have.
    function return_focus_of(window) {
        if (window && typeof window.return_focus === "function")
            window.return_focus()
    }
}
