import QtQuick
import Korvo.Launcher

// The app menu's "Open": launches the app the menu was opened for.
AppMenuItem {
    objectName: "AppMenuOpenItem"
    label: "Open"
    // The menu closes first; the target stays named after it.
    onActivated: {
        const target = LauncherWindow.confirm_package
        LauncherWindow.app_menu_open = false
        if (target === "")
            return
        LauncherWindow.launch_app(target)
    }
}
