import QtQuick
import Korvo.Launcher

// One of the two buttons of a dialog card: 48 high, its fill, border and label given, and the
// gamepad badge (a part named `badge_name`) before the label while `glyph` is not empty; badge
// and label are centred as a group. Hovering fades the button to 0.92.
Item {
    id: button
    property string label: ""
    property color fill: Theme.button_surface
    property color border_colour: Theme.card_border
    property color label_colour: Theme.label_text_color
    property string glyph: ""
    property string badge_name: ""
    // The width badge, gap and label need.
    readonly property real content_width: content.implicitWidth
    signal clicked()

    height: 48
    opacity: touch.containsMouse ? 0.92 : 1
    Behavior on opacity {
        NumberAnimation {
            duration: Theme.motion_fast
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.ease
        }
    }

    Rectangle {
        objectName: "body"
        anchors.fill: parent
        radius: Theme.button_radius
        color: button.fill
        border.width: 1
        border.color: button.border_colour

        MouseArea {
            id: touch
            objectName: "touch"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }

        Row {
            id: content
            objectName: "content"
            x: (button.width - width) / 2
            height: 48
            spacing: 9

            Conditional {
                objectName: button.badge_name
                width: 18
                height: 48
                condition: button.glyph !== ""
                // qmllint disable unqualified
                sourceComponent: Component {
                    DialogButtonGlyphBadge {
                        glyph: button.glyph
                        letter_colour: button.label_colour
                    }
                }
                // qmllint enable unqualified
            }
            LauncherText {
                objectName: "label"
                height: 48
                text: button.label
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 14.5 * Theme.ui_scale
                color: button.label_colour
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
