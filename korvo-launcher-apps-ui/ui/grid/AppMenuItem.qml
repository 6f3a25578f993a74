import QtQuick
import Korvo.Launcher

// One row of the app menu: its label on a hover highlight, 200 px wide and 44 px × the UI scale
// tall. A disabled row is dimmed and takes no pointer input, so a press on it reaches what lies
// beneath (the menu's backdrop, which closes the menu).
Item {
    id: item
    property string label: ""
    readonly property real item_height: Theme.control_height

    signal activated()

    width: 200
    height: item_height
    opacity: enabled ? 1.0 : 0.38

    Rectangle {
        objectName: "highlight"
        anchors.fill: parent
        radius: Theme.box_radius
        color: touch.containsMouse && item.enabled ? ColourRules.with_alpha(Theme.icon_color, 0.08) : "transparent"
        Behavior on color {
            ColorAnimation {
                duration: Theme.motion_fast
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.ease
            }
        }

        MouseArea {
            id: touch
            objectName: "touch_area"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: item.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: item.activated()
        }

        LauncherText {
            objectName: "label"
            x: 10
            width: 180
            height: item.item_height
            text: item.label
            font.family: Theme.ui_font_family
            font.weight: 800
            size: 14 * Theme.ui_scale
            color: Theme.label_text_color
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
        }
    }
}
