import QtQuick
import Korvo.Launcher

// The soft blob of colour behind the Apps page while a tile holds the focus, in that app's
// accent: the glow sprite tinted once per colour, stretched from 10 % left of the content to 10 %
// right of it and from half the content height above it, at 15 % opacity. Kept inside the
// content area.
Item {
    id: overlay
    clip: true

    ModelRow {
        id: focused
        model: LauncherWindow.app_grid_rows
        index: LauncherWindow.selected_app_index
    }
    readonly property var app: focused.value
    readonly property color accent: app.accent !== undefined && app.accent.valid ? app.accent : "transparent"

    Item {
        objectName: "outer_layer"
        anchors.fill: parent
        opacity: 1.0
        Behavior on opacity {
            NumberAnimation {
                duration: Theme.motion_medium
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.ease
            }
        }

        Item {
            objectName: "inner_layer"
            x: -0.1 * overlay.width
            y: -0.5 * overlay.height
            width: 1.2 * overlay.width
            height: 1.7 * overlay.height
            opacity: 0.15

            Image {
                objectName: "glow"
                anchors.fill: parent
                source: GlowImage.image !== "" ? GlowImage.tinted(overlay.accent) : ""
                fillMode: Image.Stretch
                smooth: true
            }
        }
    }
}
