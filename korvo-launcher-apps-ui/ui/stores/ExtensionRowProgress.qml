import QtQuick

// An extension's install under way, across the row's control column (248 px where the card has
// room).
RowProgress {
    objectName: "ExtensionRowProgress"
}
