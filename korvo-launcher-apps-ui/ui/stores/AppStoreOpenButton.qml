import QtQuick

// "Open" on an installed store.
RowActionButton {
    objectName: "AppStoreOpenButton"
    label: "Open"
    dark: true
}
