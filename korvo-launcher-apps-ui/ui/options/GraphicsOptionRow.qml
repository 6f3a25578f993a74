import QtQuick
import Korvo.Launcher

// One choice of the graphics sheet: a framed row with its title, an optional subtitle and a radio
// icon. It shows `selected` and reports clicks; the page decides what is selected. A disabled
// row (`enabled` false) is dimmed and takes no clicks, keeping its selected looks.
Item {
    id: row
    property string title: ""
    property string subtitle: ""
    property bool selected: false
    property real minimum_height: 52
    signal activated()

    readonly property real natural_height: 16 + Math.max(20, text_column.height)
    implicitHeight: Math.max(minimum_height * Theme.ui_scale, natural_height)
    opacity: enabled ? 1 : 0.4

    Rectangle {
        id: frame
        objectName: "frame"
        anchors.fill: parent
        radius: Theme.card_corner_radius
        border.width: 1
        border.color: row.selected ? ColourRules.with_alpha(Theme.accent_color, 0.45) : Theme.quiet_border
        color: row.selected ? ColourRules.with_alpha(Theme.accent_color, 0.1) : ColourRules.with_alpha(Theme.icon_color, 0.02)
        Behavior on color { ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }

        MouseArea {
            objectName: "touch"
            anchors.fill: parent
            cursorShape: row.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: row.activated()
        }
        Column {
            id: text_column
            objectName: "text_column"
            x: 16
            y: 8 + (row.height - 16 - height) / 2
            width: Math.max(0, row.width - 64)
            spacing: 2
            LauncherText {
                objectName: "title"
                width: parent.width
                text: row.title
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 16.5 * Theme.ui_scale
                color: row.selected ? Theme.primary_text_color : Theme.label_text_color
            }
            Conditional {
                objectName: "subtitle"
                condition: row.subtitle.length > 0
                width: parent.width
                // qmllint disable unqualified
                sourceComponent: LauncherText {
                    text: row.subtitle
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.WordWrap
                    font.family: Theme.ui_font_family
                    font.weight: 700
                    size: 13 * Theme.ui_scale
                    color: row.selected ? Theme.accent_light : Theme.secondary_text_color
                }
                // qmllint enable unqualified
            }
        }
        MaterialIcon {
            objectName: "radio"
            x: row.width - 36
            y: 8 + (row.height - 16 - 20) / 2
            width: 20
            height: 20
            size: 20
            icon: row.selected ? "check_circle" : "radio_button_unchecked"
            colour: row.selected ? Theme.accent_color : Theme.faint_text_color
        }
    }
}
