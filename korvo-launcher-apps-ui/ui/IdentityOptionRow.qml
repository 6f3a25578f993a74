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
        radius: 14
        border.width: 1
        border.color: row.selected ? "#733ea6ff" : "#23262e"
        color: row.selected ? "#1a3ea6ff" : "#05e7eaf0"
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
            Text {
                objectName: "title"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                text: row.row_label
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
                font.family: Theme.ui_font_family
                font.weight: 800
                font.pixelSize: Math.round(15 * Theme.ui_scale)
                color: row.selected ? "#f3f5f9" : "#dde1e8"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MaterialIcon {
                objectName: "radio"
                Layout.preferredWidth: 19
                Layout.minimumWidth: 19
                Layout.maximumWidth: 19
                Layout.fillHeight: true
                size: 19
                icon: row.selected ? "check_circle" : "radio_button_unchecked"
                colour: row.selected ? "#3ea6ff" : "#565c68"
            }
        }
    }
}
