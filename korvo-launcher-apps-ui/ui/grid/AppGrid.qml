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
    readonly property real column_height: 108 + row_pitch * row_count

    // Only the rows in view and a few beside them exist: a pool of row slots, each showing one
    // grid row at that row's place, so a list of thousands of apps costs what a screenful does.
    // A row leaving the pool's span hands its slot to the row entering it on the other side;
    // the rows that stay keep their tiles.
    readonly property int row_count: Math.max(0, LauncherShell.grid_row_count)
    readonly property int spare_rows: 2
    readonly property int slot_count: Math.min(row_count, Math.ceil(scroll.height / row_pitch) + 1 + 2 * spare_rows)
    readonly property int first_row: {
        const top = Math.floor((scroll.contentY - 12) / row_pitch) - spare_rows
        return Math.max(0, Math.min(row_count - slot_count, isNaN(top) ? 0 : top))
    }
    // The row slot `slot` shows: each row of the span falls on the slot of its number modulo the
    // pool's size.
    function slot_row(slot) {
        return first_row + ((slot - first_row) % slot_count + slot_count) % slot_count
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
        contentWidth: Math.max(width, grid.content_width)
        contentHeight: Math.max(height, grid.column_height)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: column
            objectName: "column"
            // A block wider than the area starts at the content's left edge, so all of it can be
            // scrolled to.
            x: Math.max(0, grid.content_x)
            width: grid.content_width
            height: grid.column_height

            Repeater {
                objectName: "rows"
                model: grid.slot_count
                AppGridRow {
                    required property int index
                    row_number: grid.slot_row(index)
                    y: 12 + grid.row_pitch * row_number
                    width: grid.content_width
                    columns: grid.columns
                }
            }
            // The last row is never flush with the bottom.
            Item {
                objectName: "spacer"
                y: 12 + grid.row_pitch * grid.row_count
                width: 1
                height: 80
            }
        }
    }
}
