import QtQuick
import Korvo.Launcher

// One slot of a grid row: the tile of app number `app_index` while the list has it. The slot
// keeps its 148 px in the row either way; it is 180 px tall only with a tile.
Item {
    id: cell
    property int row_number: 0
    property int column_number: 0
    property int columns: 1

    // Saturating at the ends of int; NaN gives 0.
    readonly property int app_index: {
        const value = column_number + row_number * columns
        if (isNaN(value))
            return 0
        return Math.max(-2147483648, Math.min(2147483647, value))
    }
    readonly property bool has_tile: app_index < LauncherWindow.app_grid_rows.count

    width: 148
    height: has_tile ? 180 : 0

    Conditional {
        objectName: "AppTile"
        width: cell.width
        height: cell.height
        condition: cell.has_tile
        // qmllint disable unqualified
        sourceComponent: Component {
            AppTile {
                app_index: cell.app_index
            }
        }
        // qmllint enable unqualified
    }
}
