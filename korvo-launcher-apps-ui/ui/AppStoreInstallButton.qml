import QtQuick

// "Install" on a store that is not installed, accent blue with the plain badge.
RowActionButton {
    objectName: "AppStoreInstallButton"
    label: "Install"
    border.color: "#3ea6ff"
}
