import QtQuick
import Korvo.Launcher

// The status line under a tile's name, 16 px tall: while the app stops, starts, runs or cannot
// run here, a dot and its word in the status colour (stopping first, then starting, running,
// and "No ABI" last); empty for an idle app that can run.
Item {
    id: status_row
    property bool starting: false
    property bool stopping: false
    property bool running: false
    property bool abi_unsupported: false
    readonly property bool show_badge: true
    readonly property color status_color: stopping ? Theme.danger_color : starting ? Theme.gold_color : running ? Theme.success_color : Theme.danger_color

    height: 16

    // Made the first time the app has a status, then kept and only hidden while it has none: a
    // stream of run-state changes (stopping, exited, starting) turns the tile's status line on
    // and off without making and dropping its parts each time.
    readonly property bool status_shown: Conditions.app_tile_status_shown(status_row)
    Loader {
        objectName: "AppTileSecondaryLayer"
        property bool made: false
        width: status_row.width
        height: 16
        active: status_row.status_shown || made
        visible: status_row.status_shown
        onLoaded: made = true
        // qmllint disable unqualified
        sourceComponent: Component {
            AppTileSecondaryLayer {
                tile: status_row
            }
        }
        // qmllint enable unqualified
    }
}
