import QtQuick
import Korvo.Launcher

// The Extensions page, with its inputs from the root window: loaded from its file while its
// condition holds (RootWindow.qml), so its type is loaded only then. It reads the root window by
// its id.
// qmllint disable unqualified
ExtensionsPage {
    id: extensions_page
    extensions: LauncherWindow.extension_rows
    desktop_layout: LauncherWindow.desktop_mode
    onPick_bundle: LauncherWindow.pick_extension_bundle()
    onLaunch_action: (extension_id, action_id) => LauncherWindow.launch_extension_action(extension_id, action_id)
    onOpen_context_menu: (extension_id, installed, installing, x, y) => {
        const at = extensions_page.mapToItem(null, x, y)
        root.open_extension_menu(extension_id, installed, installing, at.x, at.y)
    }
}
// qmllint enable unqualified
