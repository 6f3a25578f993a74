import QtQuick

// The per-app options view: the options list of the app whose settings are shown. It covers the
// window, always present, and shows or hides itself.
Item {
}
