import QtQuick
import Korvo.Launcher

// The storage sheet of the loaded app, with its inputs from the root window: made from its file
// once the first frame is on the screen (RootWindow.qml), so its type is loaded only then. It reads
// the root window by its id.
// qmllint disable unqualified
StoragePage {
    objectName: "StoragePage"
    open: LauncherWindow.app_settings_open && LauncherWindow.option_page === "storage"
    page_width: root.width
    page_height: root.height
    app_name: LauncherShell.settings_app_name
    keyboard_mouse_mode: LauncherWindow.desktop_mode
    onRequest_clear_data: LauncherShell.activate_option_row(OptionRows.row_of("clear_data"))
    onBack: LauncherWindow.option_page = ""
}
// qmllint enable unqualified
