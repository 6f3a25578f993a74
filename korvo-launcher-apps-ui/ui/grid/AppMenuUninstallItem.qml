import QtQuick
import Korvo.Launcher

// "Uninstall", for an app that does not run: asks for confirmation first.
AppMenuItem {
    objectName: "AppMenuUninstallItem"
    label: "Uninstall"
    enabled: LauncherWindow.confirm_package !== "" && !LauncherWindow.app_menu_running
    // The menu closes first; the target stays named after it.
    onActivated: {
        const target = LauncherWindow.confirm_package
        LauncherWindow.app_menu_open = false
        if (target === "")
            return
        LauncherWindow.confirm_action = "uninstall"
        LauncherWindow.confirm_open = true
    }
}
