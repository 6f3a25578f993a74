import QtQuick

// The per-app device identity sheet. It covers the window, always present, and shows or hides
// itself.
Item {
}
