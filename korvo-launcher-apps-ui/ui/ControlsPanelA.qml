import QtQuick
import Korvo.Launcher

// The desktop layout: the chooser in a 310 wide column, a divider, the editor filling the rest;
// each column scrolls on its own.
Item {
    id: panel
    property var page

    function to_top() {
        chooser_column.scroll_to(0)
        editor_column.scroll_to(0)
    }

    component Column_: Flickable {
        id: column
        property real target: 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        function scroll_to(offset) {
            motion.stop()
            motion.to = offset
            motion.start()
        }
        function reveal(top, height) {
            scroll_to(panel.page.reveal_offset(contentY, column.height, contentHeight, top, height))
        }
        readonly property alias scrolling: motion.running
        NumberAnimation {
            id: motion
            target: column
            property: "contentY"
            duration: Theme.motion_medium
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.ease
        }
    }

    Column_ {
        id: chooser_column
        objectName: "chooser_column"
        width: 310
        height: panel.height
        contentWidth: width
        contentHeight: Math.max(height, chooser.height + 32)
        ControlsProfileChooser {
            id: chooser
            x: 16
            y: 16
            width: 310 - 32
            page: panel.page
            onReveal_chooser_band: (top, height) => chooser_column.reveal(chooser.y + top, height)
        }
    }
    Rectangle {
        x: 310
        width: 1
        height: panel.height
        color: "#21242c"
    }
    Column_ {
        id: editor_column
        objectName: "editor_column"
        x: 311
        width: Math.max(0, panel.width - 311)
        height: panel.height
        contentWidth: width
        contentHeight: Math.max(height, area.height + 32)
        ControlsEditorArea {
            id: area
            x: 16
            y: 16
            width: Math.max(0, editor_column.width - 32)
            height: implicitHeight
            page: panel.page
            onReveal_editor_band: (top, height) => editor_column.reveal(area.y + top, height)
        }
    }
}
