import QtQuick
import Korvo.Launcher

// Shown while an install runs: the page stack darkened and closed to the pointer, a busy
// indicator over the launcher's status text ("Installing…" while there is none).
Rectangle {
    id: overlay
    color: ColourRules.with_alpha(Theme.deep_surface, 0.85)
    radius: Theme.large_radius
    // Takes every press, click, move and turn of the wheel, so nothing beneath can be used
    // meanwhile.
    CoverTouch {
        objectName: "touch_area"
        anchors.fill: parent
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        x: 24
        width: overlay.width - 48
        spacing: 16

        Item {
            objectName: "indicator_row"
            width: parent.width
            height: 48
            BusyIndicator {
                x: (parent.width - 48) / 2
                size: 48
            }
        }
        LauncherText {
            objectName: "label"
            width: parent.width
            text: LauncherWindow.app_grid_message !== "" ? Labels.shown(LauncherWindow.app_grid_message) : "Installing\u2026"
            font.family: Theme.ui_font_family
            size: 24 * Theme.ui_scale
            color: Theme.icon_color
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }
    }
}
