import QtQuick
import Korvo.Launcher

// The gamepad's "A" on a row or header button: a 19 px circle, in the accent scheme (blue with a
// dark letter) or the plain one (a dark veil with a light letter). Decoration only.
Item {
    id: badge
    property bool accent: false

    width: 19
    height: 19

    Rectangle {
        objectName: "circle"
        width: 19
        height: 19
        radius: 9.5
        border.width: 0
        color: badge.accent ? "#3ea6ff" : "#38000000"
    }
    Text {
        objectName: "letter"
        x: (19 - width) / 2
        y: (19 - height) / 2
        text: "A"
        textFormat: Text.PlainText
        font.family: Theme.mono_font_family
        font.weight: 800
        font.pixelSize: Math.round(11 * Theme.ui_scale)
        color: badge.accent ? "#08131f" : "#f5f7fa"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
