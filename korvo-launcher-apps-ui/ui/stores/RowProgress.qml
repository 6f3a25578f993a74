import QtQuick
import Korvo.Launcher

// An install under way: its status line, right-aligned, over a 6 px track whose 42 % segment
// sweeps left to right every 1200 ms. The sweep exists only with the component, so the window
// stops redrawing once no install runs.
Column {
    id: progress
    property string status_text: ""
    readonly property string status_label: status_text !== "" ? status_text : "Installing\u2026"

    spacing: 4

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
            NumberAnimation on x {
                from: 0
                to: progress.width * 0.58
                duration: 1200
                loops: Animation.Infinite
            }
        }
    }
}
