pragma ComponentBehavior: Bound
import QtQuick
import Korvo.Launcher

// One row of the app grid: `columns` cells side by side, 22 px apart. Every row has all its
// cells, the last one too; a cell past the end of the list is empty and 0 px tall.
Row {
    id: grid_row
    property int row_number: 0
    property int columns: 1

    spacing: Theme.column_gap

    Repeater {
        objectName: "cells"
        model: Math.max(0, grid_row.columns)
        AppGridCell {
            required property int modelData
            row_number: grid_row.row_number
            column_number: modelData
            columns: grid_row.columns
        }
    }
}
