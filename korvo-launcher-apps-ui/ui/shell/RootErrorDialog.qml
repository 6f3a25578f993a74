import QtQuick
import Korvo.Launcher

// The error dialog, with its inputs from the root window: loaded from its file while its condition
// holds (RootWindow.qml), so its type is loaded only then.
ErrorDialog {
    title: LauncherWindow.error_title
    message: LauncherWindow.error_message
    desktop_mode: LauncherWindow.desktop_mode
    onClosed: LauncherWindow.error_open = false
    onReport_clicked: {
        LauncherWindow.error_open = false
        LauncherWindow.report_problem()
    }
}
