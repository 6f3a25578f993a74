import QtQuick

// The first action of an installed extension, left of its delete button.
RowActionButton {
    objectName: "ExtensionRowInstalledActionButton"
    dark: true
}
