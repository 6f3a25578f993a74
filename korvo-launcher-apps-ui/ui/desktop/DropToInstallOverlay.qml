import QtQuick
import Korvo.Launcher

// Shown while files are dragged over the window: an accent frame over the whole page stack that
// invites the drop. It takes no input; the drop itself is received outside the UI.
Rectangle {
    id: overlay
    color: ColourRules.with_alpha(Theme.accent_color, 0.22)
    border.width: 2
    border.color: Theme.accent_color
    radius: Theme.large_radius
    Column {
        anchors.verticalCenter: parent.verticalCenter
        x: 24
        width: overlay.width - 48
        spacing: 8

        LauncherText {
            objectName: "title"
            width: parent.width
            text: "Drop To Install"
            font.family: Theme.ui_font_family
            size: 24 * Theme.ui_scale
            color: Theme.bright_text_color
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }
        LauncherText {
            objectName: "subtitle"
            width: parent.width
            text: "Release an APK, XAPK, APKM, or Android App Bundle"
            font.family: Theme.ui_font_family
            size: 16 * Theme.ui_scale
            color: Theme.bright_text_color
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }
    }
}
