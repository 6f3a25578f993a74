import QtQuick

// "Install" on a store that is not installed.
RowActionButton {
    objectName: "AppStoreInstallButton"
    label: "Install"
}
