import QtQuick

// The first action of an installed extension, dark with the accent badge, left of its delete
// button.
RowActionButton {
    objectName: "ExtensionRowInstalledActionButton"
    badge_accent: true
    rest_color: "#1f2228"
    hover_color: "#19e7eaf0"
    label_color: "#e7eaf0"
    border.color: "#2c313a"
}
