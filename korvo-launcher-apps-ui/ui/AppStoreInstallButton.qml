import QtQuick
import Korvo.Launcher

// "Install" on a store that is not installed, accent blue with the plain badge.
RowActionButton {
    objectName: "AppStoreInstallButton"
    label: "Install"
    border.color: Theme.accent_color
}
