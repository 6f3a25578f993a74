import QtQuick
import Korvo.Launcher

// "Stop App", while the app runs and is not already stopping.
AppMenuItem {
    objectName: "AppMenuStopItem"
    label: "Stop App"
    enabled: LauncherWindow.confirm_package !== "" && LauncherWindow.app_menu_running && !LauncherWindow.app_menu_stopping
    // The menu closes first; the target stays named after it.
    onActivated: {
        const target = LauncherWindow.confirm_package
        LauncherWindow.app_menu_open = false
        if (target === "")
            return
        LauncherWindow.stop_app(target)
    }
}
