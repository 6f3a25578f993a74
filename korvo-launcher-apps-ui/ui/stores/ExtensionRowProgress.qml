import QtQuick

// An extension's install under way, across the row's 248 px control column.
RowProgress {
    objectName: "ExtensionRowProgress"
    width: 248
}
