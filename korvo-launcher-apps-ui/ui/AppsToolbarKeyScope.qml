import QtQuick
import Korvo.Launcher

// The search text input. It takes the keyboard when it is made and each time the search is
// activated again. Escape and Return hand the keyboard back (the text stays), Down moves on to
// the grid, Up does nothing; every other key edits as usual.
TextInput {
    id: input
    property Item box: null

    text: box ? box.text : ""
    font.family: Theme.ui_font_family
    font.pixelSize: 14 * Theme.ui_scale
    font.weight: 700
    color: "#e7eaf0"
    selectionColor: "#0078d4"
    selectedTextColor: "#000000"
    verticalAlignment: TextInput.AlignVCenter
    horizontalAlignment: TextInput.AlignLeft
    cursorDelegate: Rectangle {
        width: 1
        color: input.color
        visible: input.cursorVisible
    }
    clip: true

    onTextEdited: if (box) box.edited(text)
    onAccepted: if (box) box.dismissed()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape) {
            event.accepted = true
            if (box) box.dismissed()
        } else if (event.key === Qt.Key_Down) {
            event.accepted = true
            if (box) box.move_down()
        } else if (event.key === Qt.Key_Up) {
            event.accepted = true
        }
    }

    Component.onCompleted: forceActiveFocus()
    ChangeTracker {
        watch: input.box ? input.box.activation : 0
        onChange: input.forceActiveFocus()
    }
}
