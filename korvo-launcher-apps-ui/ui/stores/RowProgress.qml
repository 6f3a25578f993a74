import QtQuick
import Korvo.Launcher

// An install under way: its status line, right-aligned, over a 6 px track whose 42 % segment
// sweeps left to right every 1200 ms. The sweep follows the UI's one animation clock, so every
// row moves in step and a row made anew takes up the others' phase; the clock runs only while a
// row reads it, so the window stops redrawing once no install runs.
Column {
    id: progress
    property string status_text: ""
    readonly property string status_label: status_text !== "" ? status_text : "Installing\u2026"

    spacing: 4
    Component.onCompleted: AnimationClock.readers += 1
    Component.onDestruction: AnimationClock.readers -= 1

    LauncherText {
        objectName: "status_line"
        width: progress.width
        text: progress.status_label
        font.family: Theme.ui_font_family
        font.weight: 800
        size: 12 * Theme.ui_scale
        color: Theme.body_text_color
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
    }
    Rectangle {
        objectName: "track"
        width: progress.width
        height: 6
        radius: 3
        color: Theme.inset_surface
        clip: true
        Rectangle {
            objectName: "segment"
            width: parent.width * 0.42
            height: 6
            radius: 3
            color: Theme.accent_color
            x: progress.width * 0.58 * (AnimationClock.time % 1200) / 1200
        }
    }
}
