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
    radius: Theme.box_radius
    color: !enabled ? ColourRules.with_alpha(Theme.icon_color, 0.04)
         : highlighted ? ColourRules.with_alpha(Theme.accent_color, 0.24)
         : primary ? Theme.accent_color : ColourRules.with_alpha(Theme.icon_color, 0.08)
    border.width: highlighted ? 2 : 1
    border.color: highlighted ? Theme.accent_light : primary ? ColourRules.with_alpha(Theme.accent_light, 0.55)
                                                    : ColourRules.with_alpha(Theme.icon_color, 0.08)

    LauncherText {
        id: label
        objectName: "label"
        anchors.centerIn: parent
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Theme.ui_font_family
        size: 13 * Theme.ui_scale
        font.weight: 800
        color: button.enabled ? Theme.icon_color : Theme.dim_text_color
    }
    MouseArea {
        objectName: "touch"
        anchors.fill: parent
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
