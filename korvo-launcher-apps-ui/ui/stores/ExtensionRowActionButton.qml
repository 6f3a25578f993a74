import QtQuick

// The first action of an extension that is not installed.
RowActionButton {
    objectName: "ExtensionRowActionButton"
}
