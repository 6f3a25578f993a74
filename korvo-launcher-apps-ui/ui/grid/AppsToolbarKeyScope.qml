pragma ComponentBehavior: Bound
import QtQuick
import Korvo.Launcher

// The search text input. It takes the keyboard when it is made and each time the search is
// activated again. Escape and Return hand the keyboard back (the text stays), Down moves on to
// the grid, Up does nothing; every other key edits as usual. A press on it, which the input
// takes as ever, is the box's click too. The input inside is drawn at its exact size as
// LauncherText draws texts: laid out at the next whole pixel size and scaled down.
FocusScope {
    id: scope
    property var box: null
    readonly property alias text: input.text
    readonly property real text_size: 14 * Theme.ui_scale

    TextInput {
        id: input
        objectName: "input"
        focus: true
        width: scope.width / scale
        height: scope.height / scale
        scale: Theme.pixel_scale(scope.text_size)
        transformOrigin: Item.TopLeft
        text: scope.box ? scope.box.text : ""
        font.family: Theme.ui_font_family
        font.pixelSize: Theme.whole_pixels(scope.text_size)
        font.weight: 700
        color: Theme.icon_color
        // The system's selection blue, a colour of no token.
        selectionColor: "#0078d4"
        selectedTextColor: ColourScheme.scheme_background
        verticalAlignment: TextInput.AlignVCenter
        horizontalAlignment: TextInput.AlignLeft
        cursorDelegate: Rectangle {
            width: 1 / input.scale
            color: input.color
            visible: input.cursorVisible
        }
        clip: true

        onTextEdited: if (scope.box) scope.box.edited(text)
        onAccepted: if (scope.box) scope.box.dismissed()
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Escape) {
                event.accepted = true
                if (scope.box) scope.box.dismissed()
            } else if (event.key === Qt.Key_Down) {
                event.accepted = true
                if (scope.box) scope.box.move_down()
            } else if (event.key === Qt.Key_Up) {
                event.accepted = true
            }
        }
    }

    // Over the input, it only sees each press go by: the press goes on to the input beneath, which
    // places the cursor, selects and takes the keyboard as it would without it.
    MouseArea {
        objectName: "press_watch"
        anchors.fill: parent
        onPressed: mouse => {
            mouse.accepted = false
            if (scope.box) scope.box.clicked()
        }
    }

    Component.onCompleted: forceActiveFocus()
    ChangeTracker {
        watch: scope.box ? scope.box.activation : 0
        onChange: scope.forceActiveFocus()
    }
}
