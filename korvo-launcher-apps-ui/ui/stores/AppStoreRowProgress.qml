import QtQuick

// A store's install under way, in the row's 190 px control column.
RowProgress {
    objectName: "AppStoreRowProgress"
    width: 190
}
