pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The raw profile JSON: a note, the whole text in a scrolling multi-line field with no length
// cap (an import must send the profile as it is, however long) and the import and copy buttons.
Column {
    id: json
    property var page
    readonly property int base: 5 + page.editor_list_rows
    readonly property bool button_row_focused: page.focused_element === base + 1 || page.focused_element === base + 2
    signal reveal_band(real top, real height)

    spacing: 8
    // Two equal buttons side by side, each wide enough for its label.
    Layout.minimumWidth: 2 * Math.max(import_button.implicitWidth, copy_button.implicitWidth) + 8

    ChangeTracker {
        watch: json.button_row_focused
        onChange: value => {
            if (!value) return
            // The key that opened this editor can be followed by this one before anything has
            // been drawn, and so before the columns have placed what they hold: place them now,
            // so the band is where the buttons will be.
            buttons.forceLayout()
            json.forceLayout()
            json.reveal_band(buttons.y, buttons.height)
        }
    }

    LauncherText {
        width: json.width
        text: "Escape hatch for uncommon schema fields. Import validates the complete profile before activation."
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.WordWrap
        font.family: Theme.ui_font_family
        size: 11 * Theme.ui_scale
        font.weight: 700
        color: Theme.secondary_text_color
    }
    Rectangle {
        width: json.width
        height: 250
        radius: Theme.box_radius
        color: Theme.deep_surface
        border.width: 1
        border.color: Theme.field_border
        Flickable {
            id: field_view
            x: 10
            y: 8
            width: parent.width - 20
            height: parent.height - 16
            clip: true
            contentWidth: width
            contentHeight: field.implicitHeight * field.scale
            // Keeps the caret's line in view; the rectangle is the field's own, before its scale.
            function follow(r) {
                const top = r.y * field.scale
                const bottom = (r.y + r.height) * field.scale
                if (contentY >= top) contentY = top
                else if (contentY + height <= bottom) contentY = bottom - height
            }
            // Multi-line, with no length cap, wrapped at word boundaries (anywhere only inside a
            // word longer than the line). At its exact size, as LauncherText draws texts: laid out
            // at the next whole pixel size and scaled down.
            TextEdit {
                id: field
                objectName: "json_text"
                readonly property real text_size: 10.5 * Theme.ui_scale
                width: field_view.width / scale
                scale: Theme.pixel_scale(text_size)
                transformOrigin: Item.TopLeft
                text: json.page.profile_json_text
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                horizontalAlignment: TextEdit.AlignLeft
                selectByMouse: true
                // The system's selection blue, a colour of no token.
                selectionColor: "#0078d4"
                selectedTextColor: ColourScheme.scheme_background
                cursorDelegate: Rectangle { width: 1 / field.scale; color: field.color; visible: field.cursorVisible }
                font.family: Theme.mono_font_family
                font.pixelSize: Theme.whole_pixels(text_size)
                color: Theme.label_text_color
                onTextChanged: if (text !== json.page.profile_json_text) json.page.profile_json_text = text
                onCursorRectangleChanged: field_view.follow(cursorRectangle)
                // A line input in all but its cap: Return and Enter break no line.
                Keys.onReturnPressed: event => { event.accepted = true }
                Keys.onEnterPressed: event => { event.accepted = true }
                // Escape leaves the field for the shell's keys; the arrows move through the wrapped lines.
                Keys.onPressed: event => { event.accepted = LauncherShell.field_key_pressed(event.key, event.isAutoRepeat, true) }
                Accessible.role: Accessible.EditableText
                Accessible.name: "Profile JSON"
            }
        }
    }
    Row {
        id: buttons
        spacing: 8
        ControlsButton {
            id: import_button
            objectName: "json_import"
            width: (json.width - 8) / 2
            text: "Validate & import"
            enabled: json.page.profile_json_text !== ""
            highlighted: json.page.focused_element === json.base + 1
            onClicked: json.page.act(json.page.editor_focus_start + json.base + 1, false)
        }
        ControlsButton {
            id: copy_button
            objectName: "json_copy"
            width: (json.width - 8) / 2
            text: "Copy JSON"
            enabled: json.page.profile_json_text !== ""
            highlighted: json.page.focused_element === json.base + 2
            onClicked: json.page.act(json.page.editor_focus_start + json.base + 2, false)
        }
    }
}
