import QtQuick
import Korvo.Launcher

// The diagnostic archive dialog, with its inputs from the root window: loaded from its file while
// its condition holds (RootWindow.qml), so its type is loaded only then. It reads the root window
// by its id.
// qmllint disable unqualified
DiagnosticArchiveDialog {
    creating: LauncherWindow.archive_busy
    archive_path: LauncherWindow.archive_path
    error_text: LauncherWindow.archive_error
    detail_text: LauncherWindow.archive_detail
    warning_count: LauncherWindow.archive_warning_count
    onClose: {
        LauncherWindow.archive_dialog_open = false
        LauncherWindow.archive_detail = ""
        root.return_focus()
    }
    onCopy_path: LauncherWindow.copy_archive_path(LauncherWindow.archive_path)
    onOpen_directory: LauncherWindow.open_archive_directory(LauncherWindow.archive_path)
    onShare: LauncherWindow.share_archive(LauncherWindow.archive_path)
    onRetry: LauncherWindow.create_diagnostic_archive()
}
// qmllint enable unqualified
