import QtQuick
import Korvo.Launcher
import QtQuick.Layouts

// A captioned one-line input of the custom identity form. `text` shows its binding until the
// first edit, and from then on what was typed: the edit replaces the binding.
ColumnLayout {
    id: field
    property string label: ""
    property string text: ""
    readonly property alias input: input

    spacing: 4

    Text {
        objectName: "caption"
        Layout.fillWidth: true
        text: field.label
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
        wrapMode: Text.NoWrap
        font.family: Theme.ui_font_family
        font.weight: 800
        font.pixelSize: Math.round(11.5 * Theme.ui_scale)
        color: "#7e8492"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Rectangle {
        objectName: "box"
        Layout.fillWidth: true
        Layout.preferredHeight: 40
        Layout.minimumHeight: 40
        Layout.maximumHeight: 40
        color: "#1b1e25"
        radius: 12
        border.width: 1
        border.color: input.activeFocus ? Theme.accent_color : "#2a2e36"
        Behavior on border.color {
            ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease }
        }
        TextInput {
            id: input
            objectName: "input"
            x: 12
            width: Math.max(0, parent.width - 24)
            height: 40
            clip: true
            text: field.text
            onTextEdited: field.text = text
            horizontalAlignment: TextInput.AlignLeft
            verticalAlignment: TextInput.AlignVCenter
            font.family: Theme.ui_font_family
            font.weight: 700
            font.pixelSize: Math.round(13.5 * Theme.ui_scale)
            color: "#e7eaf0"
            cursorDelegate: Rectangle { width: 1; color: "#e7eaf0"; visible: input.cursorVisible }
            selectByMouse: true
            selectionColor: "#0078d4"
            selectedTextColor: ColourScheme.scheme_background
            Accessible.role: Accessible.EditableText
            Accessible.name: field.label
        }
    }
}
