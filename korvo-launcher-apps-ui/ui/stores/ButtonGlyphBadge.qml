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
        // Black at alpha 0x38, the badges' own shade.
        color: badge.accent ? Theme.accent_color : "#38000000"
    }
    LauncherText {
        objectName: "letter"
        x: (19 - width) / 2
        y: (19 - height) / 2
        text: "A"
        font.family: Theme.mono_font_family
        font.weight: 800
        size: 11 * Theme.ui_scale
        color: badge.accent ? Theme.on_accent_color : Theme.bright_text_color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
