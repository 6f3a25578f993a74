import QtQuick
import Korvo.Launcher

// A scrolling column of the controls sheet: the user drags it; the sheet moves it with the medium
// motion, to its top or just far enough to show a band of its content.
Flickable {
    id: column
    property var page
    // The height the column's content asks for, which a band never scrolls past.
    property real content_preferred_height: 0
    // Never narrower than the content can be laid out: a narrower column scrolls sideways.
    property real content_minimum_width: 0
    readonly property alias scrolling: motion.running

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: Math.max(width, content_minimum_width)
    contentHeight: Math.max(height, content_preferred_height)

    function scroll_to(offset) {
        motion.stop()
        motion.to = offset
        motion.start()
    }
    // Judged from where the column is heading, so a band asked for while the column moves to
    // its top (the sheet opening on its first card) is seen as shown there.
    function reveal(top, height) {
        const offset = motion.running ? motion.to : contentY
        scroll_to(page.reveal_offset(offset, column.height, content_preferred_height, top, height))
    }

    NumberAnimation {
        id: motion
        target: column
        property: "contentY"
        duration: Theme.motion_medium
        easing.type: Easing.Bezier
        easing.bezierCurve: Theme.ease
    }
}
