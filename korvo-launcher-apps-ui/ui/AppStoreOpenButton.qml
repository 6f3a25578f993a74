import QtQuick

// "Open" on an installed store, dark with the accent badge.
RowActionButton {
    objectName: "AppStoreOpenButton"
    label: "Open"
    badge_accent: true
    rest_color: "#1f2228"
    hover_color: "#19e7eaf0"
    label_color: "#e7eaf0"
    border.color: "#2c313a"
}
