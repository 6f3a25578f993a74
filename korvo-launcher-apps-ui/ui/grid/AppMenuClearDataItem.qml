import QtQuick
import Korvo.Launcher

// "Clear Data", for an app that does not run: asks for confirmation first.
AppMenuItem {
    objectName: "AppMenuClearDataItem"
    label: "Clear Data"
    enabled: LauncherWindow.confirm_package !== "" && !LauncherWindow.app_menu_running
    // The menu closes first; the target stays named after it.
    onActivated: {
        const target = LauncherWindow.confirm_package
        LauncherWindow.app_menu_open = false
        if (target === "")
            return
        LauncherWindow.confirm_action = "clear_data"
        LauncherWindow.confirm_open = true
    }
}
