import QtQuick
import Korvo.Launcher

// The gamepad button letter inside a dialog button: an 18 px dark disc with the letter in the
// button's label colour, centred in the height its button gives it. Decoration only.
Item {
    id: badge
    property string glyph: ""
    property color letter_colour: Theme.label_text_color

    implicitWidth: 18
    implicitHeight: 18

    Rectangle {
        objectName: "disc"
        y: (badge.height - 18) / 2
        width: 18
        height: 18
        radius: 9
        // Black at alpha 0x38, the badges' own shade.
        color: "#38000000"
        border.width: 0

        LauncherText {
            objectName: "letter"
            x: (18 - width) / 2
            y: (18 - height) / 2
            text: badge.glyph
            font.family: Theme.mono_font_family
            font.weight: 800
            size: 11 * Theme.ui_scale
            color: badge.letter_colour
        }
    }
}
