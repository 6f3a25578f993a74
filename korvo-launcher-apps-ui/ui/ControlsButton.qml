import QtQuick
import Korvo.Launcher

// The sheet's button: 40 high, its width from its user, its label centred. The shell's focus
// draws the accent highlight; a disabled button ignores the pointer.
Rectangle {
    id: button
    property string text: ""
    property bool primary: false
    property bool highlighted: false
    signal clicked()

    implicitWidth: label.implicitWidth
    implicitHeight: 40
    height: 40
    radius: 10
    color: !enabled ? ColourRules.with_alpha("#e7eaf0", 0.04)
         : highlighted ? ColourRules.with_alpha("#3ea6ff", 0.24)
         : primary ? "#3ea6ff" : ColourRules.with_alpha("#e7eaf0", 0.08)
    border.width: highlighted ? 2 : 1
    border.color: highlighted ? "#7cc2ff" : primary ? ColourRules.with_alpha("#7cc2ff", 0.55)
                                                    : ColourRules.with_alpha("#e7eaf0", 0.08)

    Text {
        id: label
        objectName: "label"
        anchors.centerIn: parent
        text: button.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Theme.ui_font_family
        font.pixelSize: Math.round(13 * Theme.ui_scale)
        font.weight: 800
        color: button.enabled ? "#e7eaf0" : "#6b7280"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    MouseArea {
        objectName: "touch"
        anchors.fill: parent
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
