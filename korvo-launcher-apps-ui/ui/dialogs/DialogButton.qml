import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The button family of the dialogs' action rows: a 13-radius body in the given fill and border
// with the label centred on one line, clipped (never elided) when it does not fit. Its user
// gives it its box. Disabled it is drawn at 0.38 and ignores the pointer; otherwise it shows
// 0.85 while pressed, else 0.92 while hovered. Only the label's font follows the UI scale.
Item {
    id: button
    property string text: ""
    property bool compact: false
    property real label_height: height
    property color fill: Theme.accent_color
    property color border_colour: "transparent"
    property real border_width: 0
    property color label_colour: Theme.on_accent_color
    readonly property real padding: compact ? 14 : 20
    // The content row's minimum: the paddings around a label that may shrink to nothing.
    readonly property real content_minimum_width: 2 * padding
    signal clicked()

    implicitWidth: label.implicitWidth + 2 * padding
    implicitHeight: label.implicitHeight
    Layout.minimumWidth: content_minimum_width
    Layout.minimumHeight: compact ? 32 : 40

    Item {
        objectName: "enabled_layer"
        anchors.fill: parent
        opacity: button.enabled ? 1 : 0.38

        Item {
            objectName: "interaction_layer"
            anchors.fill: parent
            opacity: touch.pressed ? 0.85 : touch.containsMouse ? 0.92 : 1

            Rectangle {
                objectName: "body"
                anchors.fill: parent
                radius: Theme.button_radius
                color: button.fill
                border.width: button.border_width
                border.color: button.border_colour

                MouseArea {
                    id: touch
                    objectName: "touch"
                    anchors.fill: parent
                    enabled: button.enabled
                    hoverEnabled: true
                    cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: button.clicked()
                }

                LauncherText {
                    id: label
                    objectName: "label"
                    x: button.padding
                    width: Math.max(0, button.width - 2 * button.padding)
                    height: button.label_height
                    text: button.text
                    font.family: Theme.ui_font_family
                    font.weight: 800
                    size: (button.compact ? 12.5 : 14) * Theme.ui_scale
                    color: button.label_colour
                    // Too long, it stays centred and both its ends are cut.
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.NoWrap
                    elide: Text.ElideNone
                    clip: true
                }
            }
        }
    }
}
