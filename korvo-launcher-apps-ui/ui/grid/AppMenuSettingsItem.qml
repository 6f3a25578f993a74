import QtQuick
import Korvo.Launcher

// "Settings": the app's options on the special permissions.
AppMenuItem {
    objectName: "AppMenuSettingsItem"
    label: "Settings"
    // The menu closes first; the target stays named after it.
    onActivated: {
        const target = LauncherWindow.confirm_package
        LauncherWindow.app_menu_open = false
        if (target === "")
            return
        LauncherWindow.refresh_app_settings(target)
    }
}
