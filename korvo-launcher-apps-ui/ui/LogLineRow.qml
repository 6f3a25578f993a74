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
        width: Math.max(view.width, implicitWidth)
        height: Math.max(view.height, implicitHeight)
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
