import QtQuick
import Korvo.Launcher

// A text from outside (a path, an error that quotes one) wrapped to its width, anywhere when a word
// is longer than a line, in as many lines as it takes up to `max_lines`. A longer text scrolls in
// that height, so however long it is, what stands below it stays where it can be seen and reached;
// a bar at its right edge then shows that more follows, and where the lines shown stand. The bar
// has a gutter of its own beside the text (one on each side of a centred text), so it covers
// none of it.
Item {
    id: box
    property alias text: label.text
    property alias color: label.color
    property alias font: label.font
    property alias size: label.size
    property alias horizontalAlignment: label.horizontalAlignment
    property int max_lines: 4
    readonly property alias lineCount: label.lineCount
    // The height of one line, the least a box that has to give up height keeps.
    readonly property real line_height: label.implicitHeight / Math.max(1, label.lineCount)
    readonly property bool scrolls: view.contentHeight > view.height + 0.5
    readonly property real gutter: 8

    implicitHeight: label.lineCount > max_lines ? line_height * max_lines : label.implicitHeight

    Flickable {
        id: view
        objectName: "view"
        anchors.fill: parent
        contentWidth: width
        contentHeight: label.implicitHeight
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        LauncherText {
            id: label
            objectName: "text"
            // A centred text keeps a gutter on both sides, so it stays centred.
            readonly property bool centred: horizontalAlignment === Text.AlignHCenter
            x: centred ? box.gutter : 0
            width: Math.max(0, view.width - (centred ? 2 : 1) * box.gutter)
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            verticalAlignment: Text.AlignTop
        }
    }
    // As tall as the part shown is of the whole, 16 px at least so it is seen, and as far down
    // as the part shown is.
    Rectangle {
        objectName: "scroll_bar"
        readonly property real travel: box.height - height
        visible: box.scrolls
        x: box.width - width
        y: view.contentHeight > view.height ? travel * view.contentY / (view.contentHeight - view.height) : 0
        width: 4
        height: Math.min(box.height, Math.max(16, view.visibleArea.heightRatio * box.height))
        radius: 2
        color: Theme.secondary_text_color
    }
}
