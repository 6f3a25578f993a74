import QtQuick
import Korvo.Launcher

// The 44 px blue-tinted tile with one glyph that leads a settings row.
Rectangle {
    property string icon: ""

    implicitWidth: 44
    implicitHeight: 44
    width: 44
    height: 44
    radius: 12
    border.width: 1
    color: Qt.rgba(0x3e / 255, 0xa6 / 255, 1, 0.10)
    border.color: Qt.rgba(0x3e / 255, 0xa6 / 255, 1, 0.22)

    MaterialIcon {
        objectName: "glyph"
        width: 44
        height: 44
        size: 24
        icon: parent.icon
        colour: "#7cc2ff"
    }
}
