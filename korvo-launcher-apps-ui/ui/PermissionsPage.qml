import QtQuick

// The per-app permissions sheet. It covers the window, always present, and shows or hides itself.
Item {
}
