import QtQuick

// The per-app controls sheet. It covers the window, always present, and shows or hides itself.
// The root window hands it to the shell as LauncherShell.controls_page: the shell's keys move
// its focus_index through it.
Item {
}
