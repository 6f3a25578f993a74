pragma ComponentBehavior: Bound
import QtQuick
import Korvo.Launcher
import QtQuick.Layouts

// A captioned one-line input of the custom identity form. `text` shows its binding until the
// first edit, and from then on what was typed: the edit replaces the binding. Tab and Shift+Tab
// give the keyboard to the form's next and previous part (`next_part`, `previous_part`), so the
// root focus scope, which takes every key it is given, never gets what is typed next.
ColumnLayout {
    id: field
    property string label: ""
    property string text: ""
    property Item next_part: null
    property Item previous_part: null
    readonly property alias input: input

    spacing: 4

    // Tab to `next`, Shift+Tab (Backtab) to `previous`: whether the key moved the focus.
    function move_focus(event, next, previous) {
        const backwards = event.key === Qt.Key_Backtab || (event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier))
        const to = backwards ? previous : event.key === Qt.Key_Tab ? next : null
        if (!to)
            return false
        to.forceActiveFocus(backwards ? Qt.BacktabFocusReason : Qt.TabFocusReason)
        return true
    }

    LauncherText {
        objectName: "caption"
        Layout.fillWidth: true
        text: field.label
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
        wrapMode: Text.NoWrap
        font.family: Theme.ui_font_family
        font.weight: 800
        size: 11.5 * Theme.ui_scale
        color: Theme.secondary_text_color
    }
    Rectangle {
        objectName: "box"
        Layout.fillWidth: true
        Layout.preferredHeight: 40
        Layout.minimumHeight: 40
        Layout.maximumHeight: 40
        color: Theme.field_surface
        radius: Theme.field_radius
        border.width: 1
        border.color: input.activeFocus ? Theme.accent_color : Theme.field_border
        Behavior on border.color {
            ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease }
        }
        // At its exact size, as LauncherText draws texts: laid out at the next whole pixel size
        // and scaled down.
        TextInput {
            id: input
            objectName: "input"
            readonly property real text_size: 13.5 * Theme.ui_scale
            x: 12
            width: Math.max(0, parent.width - 24) / scale
            height: 40 / scale
            scale: Theme.pixel_scale(text_size)
            transformOrigin: Item.TopLeft
            clip: true
            text: field.text
            onTextEdited: field.text = text
            // Return and Enter do nothing here: they neither apply the form nor leave the field,
            // and they go on to no one behind it. Escape and the arrows that leave the field are
            // the shell's keys.
            Keys.onReturnPressed: event => { event.accepted = true }
            Keys.onEnterPressed: event => { event.accepted = true }
            Keys.onPressed: event => {
                event.accepted = field.move_focus(event, field.next_part, field.previous_part)
                    || LauncherShell.field_key_pressed(event.key, event.isAutoRepeat, false)
            }
            horizontalAlignment: TextInput.AlignLeft
            verticalAlignment: TextInput.AlignVCenter
            font.family: Theme.ui_font_family
            font.weight: 700
            font.pixelSize: Theme.whole_pixels(text_size)
            color: Theme.icon_color
            cursorDelegate: Rectangle { width: 1 / input.scale; color: Theme.icon_color; visible: input.cursorVisible }
            selectByMouse: true
            // The system's selection blue, a colour of no token.
            selectionColor: "#0078d4"
            selectedTextColor: ColourScheme.scheme_background
            Accessible.role: Accessible.EditableText
            Accessible.name: field.label
        }
    }
}
