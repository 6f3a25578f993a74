import QtQuick
import Korvo.Launcher

// The extension menu's "Uninstall": at once, while the extension may go.
AppMenuItem {
    objectName: "AppMenuUninstallExtraItem"
    label: "Uninstall"
    enabled: LauncherWindow.app_menu_extension_id !== "" && LauncherWindow.app_menu_extension_can_uninstall && !LauncherWindow.app_menu_extension_uninstall_blocked
    // The menu closes first; the target stays named after it.
    onActivated: {
        const target = LauncherWindow.app_menu_extension_id
        LauncherWindow.app_menu_open = false
        if (target === "")
            return
        LauncherWindow.uninstall_extension(target)
    }
}
