import QtQuick
import Korvo.Launcher

// Shown while files are dragged over the window: an accent frame over the whole page stack that
// invites the drop. It takes no input; the drop itself is received outside the UI.
Rectangle {
    id: overlay
    color: ColourRules.with_alpha("#3ea6ff", 0.22)
    border.width: 2
    border.color: Theme.accent_color
    radius: 20

    Column {
        anchors.verticalCenter: parent.verticalCenter
        x: 24
        width: overlay.width - 48
        spacing: 8

        Text {
            objectName: "title"
            width: parent.width
            text: "Drop To Install"
            font.family: Theme.ui_font_family
            font.pixelSize: 24 * Theme.ui_scale
            color: "#f5f7fa"
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "subtitle"
            width: parent.width
            text: "Release an APK, XAPK, APKM, or Android App Bundle"
            font.family: Theme.ui_font_family
            font.pixelSize: 16 * Theme.ui_scale
            color: "#f5f7fa"
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
