import QtQuick
import Korvo.Launcher

// The confirmation dialog, with its inputs from the root window: loaded from its file while its
// condition holds (RootWindow.qml), so its type is loaded only then.
ConfirmDialog {
    title: LauncherShell.confirm_title
    message: LauncherShell.confirm_message
    confirm_label: LauncherShell.confirm_button_label
    destructive: LauncherShell.confirm_destructive
    desktop_mode: LauncherWindow.desktop_mode
    // Cancelling only closes: the action and its targets stay for the next question.
    onCancelled: LauncherWindow.confirm_open = false
    onConfirmed: LauncherShell.launcher_shell_confirm_accept()
}
