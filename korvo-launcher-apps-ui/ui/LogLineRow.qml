import QtQuick
import Korvo.Launcher

// The whole log text in one read-only, selectable view that scrolls both ways. Log lines are
// the apps' own output: shown as plain text, never as markup, and never cut.
Flickable {
    id: view
    property string text: ""

    clip: true
    contentWidth: field.width
    contentHeight: field.height
    boundsBehavior: Flickable.StopAtBounds

    TextEdit {
        id: field
        objectName: "field"
        // As large as the text, so a press anywhere in it selects. Sized from contentWidth: a
        // TextEdit whose implicitWidth is read lays a new text out twice more on every change.
        width: Math.max(view.width, contentWidth)
        height: Math.max(view.height, contentHeight)
        text: view.text
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.NoWrap
        cursorVisible: false
        font.family: Theme.mono_font_family
        font.pixelSize: 11 * Theme.ui_scale
        color: "#dde1e8"
        selectionColor: "#0078d4"
        selectedTextColor: ColourScheme.scheme_background
        Accessible.role: Accessible.EditableText
        Accessible.readOnly: true
    }
}
