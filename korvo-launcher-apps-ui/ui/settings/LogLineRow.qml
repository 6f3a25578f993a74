import QtQuick
import Korvo.Launcher

// The whole log text in one read-only, selectable view that scrolls both ways, its text from the
// view's top-left corner. Log lines are the apps' own output: shown as plain text, never as
// markup, and never cut; their explicit direction controls are left out, and nothing is added
// to draw them, so a selection (the clipboard's, X11's primary) offers the lines as drawn and
// holds no character the view put there.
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
        // As large as the view or the text, so a press anywhere in it selects. Sized from
        // contentWidth: a TextEdit whose implicitWidth is read lays a new text out twice more on
        // every change.
        width: Math.max(view.width / scale, contentWidth)
        height: Math.max(view.height / scale, contentHeight)
        text: Labels.bare_lines(view.text)
        textFormat: TextEdit.PlainText
        // Left whatever direction the first line's letters take.
        horizontalAlignment: TextEdit.AlignLeft
        verticalAlignment: TextEdit.AlignTop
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
        // A click to select gives the view the keyboard; Escape gives it back to the shell and
        // goes back (it closes the panel), the other keys are the selection's and the copy's.
        Keys.onPressed: event => { event.accepted = LauncherShell.view_key_pressed(event.key, event.isAutoRepeat) }
        Accessible.role: Accessible.EditableText
        Accessible.readOnly: true
    }
}
