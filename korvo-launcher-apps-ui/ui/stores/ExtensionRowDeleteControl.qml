import QtQuick
import Korvo.Launcher

// An installed extension's controls, packed right: its action (when it has one), then a square
// button with the delete glyph, which asks for the extension's menu at its bottom-right corner.
Row {
    id: control
    objectName: "ExtensionRowDeleteControl"
    property string action_label: ""
    property bool has_action: false
    property bool show_button_glyph: false
    signal launch_action()
    // The corner in this control's coordinates.
    signal delete_clicked(real x, real y)

    layoutDirection: Qt.RightToLeft
    spacing: 10
    height: 42

    Rectangle {
        id: glyph_button
        objectName: "delete_button"
        width: 42
        height: 42
        radius: Theme.button_radius
        border.width: 1
        border.color: Theme.card_border
        color: delete_touch.containsMouse ? ColourRules.with_alpha(Theme.danger_color, 46 / 255) : Theme.raised_surface
        Behavior on color {
            ColorAnimation {
                duration: Theme.motion_fast
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.ease
            }
        }
        MouseArea {
            id: delete_touch
            objectName: "touch_area"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: control.delete_clicked(glyph_button.x + 42, 42)
        }
        MaterialIcon {
            anchors.fill: parent
            icon: "delete"
            size: 20
            colour: Theme.danger_color
        }
    }
    Conditional {
        objectName: "action"
        condition: control.has_action
        // qmllint disable unqualified
        sourceComponent: Component {
            ExtensionRowInstalledActionButton {
                label: control.action_label
                show_button_glyph: control.show_button_glyph
                onClicked: control.launch_action()
            }
        }
        // qmllint enable unqualified
    }
}
