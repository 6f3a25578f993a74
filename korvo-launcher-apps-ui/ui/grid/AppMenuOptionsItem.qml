import QtQuick
import Korvo.Launcher

// "App Options": the app's options view.
AppMenuItem {
    objectName: "AppMenuOptionsItem"
    label: "App Options"
    // The menu closes first; the target stays named after it.
    onActivated: {
        const target = LauncherWindow.confirm_package
        LauncherWindow.app_menu_open = false
        if (target === "")
            return
        LauncherWindow.open_app_settings(target)
    }
}
