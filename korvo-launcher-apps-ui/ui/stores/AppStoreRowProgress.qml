import QtQuick

// A store's install under way, across the row's control column (190 px where the card has room).
RowProgress {
    objectName: "AppStoreRowProgress"
}
