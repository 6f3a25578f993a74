import QtQuick
import Korvo.Launcher

// A text from outside (a path, an error that quotes one) wrapped to its width, anywhere when a word
// is longer than a line, in as many lines as it takes up to `max_lines`. A longer text scrolls in
// that height, so however long it is, what stands below it stays where it can be seen and reached.
Flickable {
    id: view
    property alias text: label.text
    property alias color: label.color
    property alias font: label.font
    property alias size: label.size
    property alias horizontalAlignment: label.horizontalAlignment
    property int max_lines: 4
    readonly property alias lineCount: label.lineCount

    implicitHeight: label.lineCount > max_lines ? label.implicitHeight * max_lines / label.lineCount
                                                : label.implicitHeight
    contentWidth: width
    contentHeight: label.implicitHeight
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    LauncherText {
        id: label
        objectName: "text"
        width: view.width
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        verticalAlignment: Text.AlignTop
    }
}
