pragma ComponentBehavior: Bound
import QtQuick
import Korvo.Launcher

// The Apps page's body: below the page header, a scrolling column of grid rows, the block of
// columns centred (or, wider than the page, scrolling sideways as well). The grid only lays out and keeps the selected row in view: the columns, the
// rows and the selection are the shell's and the root window's. A selection made by the keys
// (one more selection_serial) brings its row into view at once; hover and clicks never scroll.
Item {
    id: grid

    readonly property int columns: LauncherShell.grid_columns
    readonly property real content_width: 148 * columns + 22 * (columns - 1)
    readonly property real content_x: (width - content_width) * 0.5
    readonly property real row_pitch: 180 + Theme.row_gap
    // The column's height by its layout: paddings, rows, gaps and the bottom spacer.
    readonly property real column_height: column.implicitHeight

    // Every row and cell exists at once, but the tiles, the costly part, are made rows at a time:
    // those in view (and the next row) at once, the others a few rows each turn of the event loop
    // after, so a grid of hundreds of apps shows its first screen without waiting for the rest
    // and no frame waits for all of them.
    readonly property int row_count: Math.max(0, LauncherShell.grid_row_count)
    readonly property int rows_in_view: Math.ceil((scroll.contentY + scroll.height) / row_pitch) + 1
    property int rows_made: 0
    readonly property int tile_rows: Math.max(rows_made, rows_in_view)
    Timer {
        interval: 1
        repeat: true
        running: grid.tile_rows < grid.row_count
        onTriggered: grid.rows_made = Math.min(grid.row_count, grid.tile_rows + 3)
    }

    // Each key selection moves the view only as far as the row needs.
    function scroll_into_view() {
        if (!LauncherShell.apps_page_active)
            return
        const top = 12 + row_pitch * LauncherShell.selected_app_row
        const scrolled = scroll.contentY
        const visible = scroll.height
        if (scrolled > top) {
            scroll.contentY = top
        } else if (scrolled + visible < top + row_pitch) {
            const wanted = top + row_pitch - visible
            scroll.contentY = isNaN(wanted) ? column_height - visible : Math.min(column_height - visible, wanted)
        }
    }

    ChangeTracker {
        watch: LauncherWindow.selection_serial
        onChange: grid.scroll_into_view()
    }

    Flickable {
        id: scroll
        objectName: "scroll_area"
        y: 84
        width: grid.width
        height: grid.height - 84
        contentWidth: Math.max(width, column.implicitWidth)
        contentHeight: Math.max(height, column.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            objectName: "column"
            // A block wider than the area starts at the content's left edge, so all of it can be
            // scrolled to.
            x: Math.max(0, grid.content_x)
            width: grid.content_width
            topPadding: 12
            bottomPadding: 16
            spacing: Theme.row_gap

            Repeater {
                objectName: "rows"
                model: Math.max(0, LauncherShell.grid_row_count)
                AppGridRow {
                    required property int modelData
                    row_number: modelData
                    width: grid.content_width
                    columns: grid.columns
                    tiles_made: modelData < grid.tile_rows
                }
            }
            // The last row is never flush with the bottom.
            Item {
                objectName: "spacer"
                width: 1
                height: 80
            }
        }
    }
}
