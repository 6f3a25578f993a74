import QtQuick
import Korvo.Launcher

// The running-app switcher, with its inputs from the root window: loaded from its file while its
// condition holds (RootWindow.qml), so its type is loaded only then. It reads the root window by
// its id.
// qmllint disable unqualified
SwitcherOverlay {
    rows: LauncherWindow.switcher_rows
    selected_index: LauncherWindow.switcher_selected_index
    entered: LauncherWindow.switcher_entered
    closing: LauncherWindow.switcher_key_block
    window_width: root.width
    window_height: root.height
    onDismiss: LauncherWindow.hide_switcher()
}
// qmllint enable unqualified
