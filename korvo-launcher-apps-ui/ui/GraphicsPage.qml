import QtQuick

// The per-app graphics sheet. It covers the window, always present, and shows or hides itself.
Item {
}
