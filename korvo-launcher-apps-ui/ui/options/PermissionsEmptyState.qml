import QtQuick
import Korvo.Launcher

// What the permissions sheet shows in place of an empty list: an icon and a message, in the
// vertical middle of the height it is given.
Item {
    id: state
    property string message: ""

    Column {
        x: 24
        y: Math.max(24, (state.height - height) / 2)
        width: Math.max(0, state.width - 48)
        spacing: 8
        MaterialIcon {
            objectName: "icon"
            anchors.horizontalCenter: parent.horizontalCenter
            icon: "search_off"
            size: 36
            colour: Theme.dim_text_color
        }
        LauncherText {
            objectName: "message"
            width: parent.width
            text: state.message
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.family: Theme.ui_font_family
            font.weight: 800
            size: 14 * Theme.ui_scale
            color: Theme.dim_text_color
        }
    }
}
