import QtQuick
import Korvo.Launcher

// The whole log text in one read-only, selectable view that scrolls both ways. Log lines are
// the apps' own output: shown as plain text, never as markup, and never cut. They stand 16 px in
// from the panel's sides, where its title and session line start, and 10 px below its divider.
Flickable {
    id: view
    property string text: ""

    clip: true
    contentWidth: field.width * field.scale
    contentHeight: field.height * field.scale
    boundsBehavior: Flickable.StopAtBounds

    // At its exact size, as LauncherText draws texts: laid out at the next whole pixel size and
    // scaled down.
    TextEdit {
        id: field
        objectName: "field"
        readonly property real text_size: 11 * Theme.ui_scale
        scale: Theme.pixel_scale(text_size)
        transformOrigin: Item.TopLeft
        // As large as the text and its insets, so a press anywhere in it selects. Sized from
        // contentWidth: a TextEdit whose implicitWidth is read lays a new text out twice more on
        // every change.
        leftPadding: 16 / scale
        rightPadding: 16 / scale
        topPadding: 10 / scale
        bottomPadding: 10 / scale
        width: Math.max(view.width / scale, contentWidth + leftPadding + rightPadding)
        height: Math.max(view.height / scale, contentHeight + topPadding + bottomPadding)
        text: Labels.shown_lines(view.text)
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.NoWrap
        cursorVisible: false
        font.family: Theme.mono_font_family
        font.pixelSize: Theme.whole_pixels(text_size)
        color: Theme.label_text_color
        // The system's selection blue, a colour of no token.
        selectionColor: "#0078d4"
        selectedTextColor: ColourScheme.scheme_background
        // The field's own copy would take the lines as drawn, with the isolates around each
        // right-to-left line: the copier takes them as they were given.
        Keys.onPressed: event => {
            if (!event.matches(StandardKey.Copy))
                return
            event.accepted = true
            if (field.selectedText.length === 0)
                return
            copier.text = Labels.copied_lines(field.selectedText)
            copier.selectAll()
            copier.copy()
            copier.text = ""
        }
        Accessible.role: Accessible.EditableText
        Accessible.readOnly: true
    }
    // Never drawn: it only puts a text on the clipboard as a text field's copy does.
    TextEdit {
        id: copier
        visible: false
        textFormat: TextEdit.PlainText
    }
}
