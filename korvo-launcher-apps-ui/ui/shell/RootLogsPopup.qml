import QtQuick
import Korvo.Launcher

// The logs panel, with its inputs from the root window: loaded from its file while its condition
// holds (RootWindow.qml), so its type is loaded only then. It reads the page area by its id.
LogsPopup {
    // qmllint disable unqualified
    widest: page_area.logs_widest
    // qmllint enable unqualified
    logs_text: LauncherWindow.logs_text
    session: LauncherWindow.logs_session
    onCopy: LauncherWindow.copy_logs()
    onClose: LauncherWindow.close_logs()
}
