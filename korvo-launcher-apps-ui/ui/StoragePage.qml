import QtQuick

// The per-app storage sheet. It covers the window, always present, and shows or hides itself.
Item {
}
