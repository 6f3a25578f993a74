import QtQuick
import Korvo.Launcher

// The gamepad layout: one scrolling column, the chooser above the editor.
Flickable {
    id: panel
    objectName: "single_column"
    property var page

    function to_top() { scroll_to(0) }
    function scroll_to(offset) {
        motion.stop()
        motion.to = offset
        motion.start()
    }
    function reveal(top, height) {
        scroll_to(page.reveal_offset(contentY, panel.height, contentHeight, top, height))
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: width
    contentHeight: Math.max(height, 16 + chooser.height + 22 + area.height + 16)

    readonly property alias scrolling: motion.running
    NumberAnimation {
        id: motion
        target: panel
        property: "contentY"
        duration: Theme.motion_medium
        easing.type: Easing.Bezier
        easing.bezierCurve: Theme.ease
    }
    ControlsProfileChooser {
        id: chooser
        x: 16
        y: 16
        width: Math.max(0, panel.width - 32)
        page: panel.page
        onReveal_chooser_band: (top, height) => panel.reveal(chooser.y + top, height)
    }
    ControlsEditorArea {
        id: area
        x: 16
        y: chooser.y + chooser.height + 22
        width: Math.max(0, panel.width - 32)
        height: implicitHeight
        page: panel.page
        onReveal_editor_band: (top, height) => panel.reveal(area.y + top, height)
    }
}
