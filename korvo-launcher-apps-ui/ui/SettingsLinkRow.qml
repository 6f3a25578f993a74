import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// A 60 px row of the ABOUT card: a glyph and a grey label over a bold value. Not clickable.
Rectangle {
    id: row
    property bool show_border: true
    property string icon: ""
    property string label: ""
    property string value: ""
    property color value_color: "#e7eaf0"

    implicitHeight: 60
    height: 60
    color: "transparent"
    border.color: "#20232b"
    border.width: show_border ? 1 : 0

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 14
        MaterialIcon {
            Layout.fillHeight: true
            Layout.preferredWidth: 22
            icon: row.icon
            size: 22
            colour: "#7e8492"
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.label
                textFormat: Text.PlainText
                font.family: Theme.ui_font_family
                font.pixelSize: 12 * Theme.ui_scale
                color: "#7e8492"
            }
            Text {
                objectName: "value"
                Layout.fillWidth: true
                text: row.value
                textFormat: Text.PlainText
                font.family: Theme.ui_font_family
                font.weight: 800
                font.pixelSize: Math.round(14.5 * Theme.ui_scale)
                color: row.value_color
            }
        }
    }
}
