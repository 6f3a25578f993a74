import QtQuick
import Korvo.Launcher
import QtQuick.Layouts

// One choice of the device identity page: a card with its title and a radio mark. A click fires
// also on the selected row; the page's selection moves only when the application publishes it.
// A disabled row is dimmed and ignores the pointer, its selection still shown.
Item {
    id: row
    property string row_label: ""
    property bool selected: false
    signal clicked()

    implicitHeight: 52
    opacity: enabled ? 1 : 0.4

    Rectangle {
        id: card
        objectName: "card"
        anchors.fill: parent
        radius: Theme.card_corner_radius
        border.width: 1
        border.color: row.selected ? ColourRules.with_alpha(Theme.accent_color, 115 / 255) : Theme.quiet_border
        color: row.selected ? ColourRules.with_alpha(Theme.accent_color, 26 / 255) : ColourRules.with_alpha(Theme.icon_color, 0.02)
        Behavior on color {
            ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease }
        }

        MouseArea {
            objectName: "touch"
            anchors.fill: parent
            enabled: row.enabled
            cursorShape: row.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: row.clicked()
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            LauncherText {
                objectName: "title"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                text: row.row_label
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 15 * Theme.ui_scale
                color: row.selected ? Theme.primary_text_color : Theme.label_text_color
            }
            MaterialIcon {
                objectName: "radio"
                Layout.preferredWidth: 19
                Layout.minimumWidth: 19
                Layout.maximumWidth: 19
                Layout.fillHeight: true
                size: 19
                icon: row.selected ? "check_circle" : "radio_button_unchecked"
                colour: row.selected ? Theme.accent_color : Theme.faint_text_color
            }
        }
    }
}
