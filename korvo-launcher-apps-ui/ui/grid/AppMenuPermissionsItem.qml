import QtQuick
import Korvo.Launcher

// "Permissions": the app's options on its permissions.
AppMenuItem {
    objectName: "AppMenuPermissionsItem"
    label: "Permissions"
    // The menu closes first; the target stays named after it.
    onActivated: {
        const target = LauncherWindow.confirm_package
        LauncherWindow.app_menu_open = false
        if (target === "")
            return
        LauncherWindow.open_app_permissions(target)
    }
}
