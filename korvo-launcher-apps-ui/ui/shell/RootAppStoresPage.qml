import QtQuick
import Korvo.Launcher

// The App Stores page, with its inputs from the root window: loaded from its file while its
// condition holds (RootWindow.qml), so its type is loaded only then.
AppStoresPage {
    stores: LauncherWindow.app_store_rows
    focused_index: LauncherWindow.focus_zone === LauncherShell.AppStoresList ? LauncherWindow.list_focus_index : -1
    desktop_layout: LauncherWindow.desktop_mode
    onInstall_store: store_id => LauncherWindow.install_app_store(store_id)
    onOpen_store: store_id => LauncherWindow.open_app_store(store_id)
}
