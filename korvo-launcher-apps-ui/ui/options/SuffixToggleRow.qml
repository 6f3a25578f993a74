import QtQuick
import Korvo.Launcher
import QtQuick.Layouts

// The device identity page's "(Korvo)" suffix switch: a check box and its label on a card. A
// click asks for the other state; the box shows what the application publishes.
Item {
    id: row
    property bool checked: false
    signal toggled(bool value)

    implicitHeight: 52
    // The label is neither cut nor wrapped: the row is never narrower than the label and its box.
    readonly property real minimum_width: 14 + 22 + 10 + label.implicitWidth + 14
    Layout.minimumWidth: minimum_width
    opacity: enabled ? 1 : 0.4

    Rectangle {
        objectName: "card"
        anchors.fill: parent
        radius: Theme.field_radius
        border.width: 1
        border.color: Theme.track_border
        color: Theme.faint_overlay

        MouseArea {
            objectName: "touch"
            anchors.fill: parent
            enabled: row.enabled
            cursorShape: row.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: row.toggled(!row.checked)
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 10
            Rectangle {
                objectName: "box"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                radius: 7
                // The box's own grey edge, a colour of no token.
                border.color: "#3a3f48"
                border.width: row.checked ? 0 : 1.5
                color: row.checked ? Theme.accent_color : Theme.window_background
                Conditional {
                    objectName: "IdentityPresetCheck"
                    condition: row.checked
                    sourceComponent: Component { IdentityPresetCheck {} }
                }
            }
            LauncherText {
                id: label
                objectName: "label"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                text: "Add \"(Korvo)\" to device name"
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 14 * Theme.ui_scale
                color: Theme.label_text_color
            }
        }
    }
}
