import QtQuick
import Korvo.Launcher

// The first action of an extension that is not installed, accent blue with the plain badge.
RowActionButton {
    objectName: "ExtensionRowActionButton"
    border.color: Theme.accent_color
}
