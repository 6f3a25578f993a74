import QtQuick
import QtQuick.Window
import Korvo.Launcher

// The root window. It starts hidden; the start-up code shows it through LauncherWindow.
Window {
    id: root
    title: "Korvo Launcher"
    color: Theme.window_background
    visible: false
    width: Math.max(1280, focus_scope.implicitWidth)
    height: Math.max(LauncherWindow.desktop_mode ? 860 : 800, focus_scope.implicitHeight)

    // Every key event of the launcher arrives here first.
    FocusScope {
        id: focus_scope
        anchors.fill: parent
        focus: true
    }
}
