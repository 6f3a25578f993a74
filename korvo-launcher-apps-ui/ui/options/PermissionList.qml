import QtQuick
import Korvo.Launcher

// A scrolling stack of permission rows, one per record in model order: runtime rows, or special
// rows when `special` is set. A republish with rows keeps the rows and the scroll offset; each
// row reads its model object live, so a click always carries the record it shows.
Flickable {
    id: list
    property var model: null
    property bool special: false
    readonly property int row_count: rows.count
    readonly property real preferred_height: 16 + 66 * row_count

    implicitHeight: preferred_height
    clip: true
    interactive: true
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: Math.max(width, 36)
    contentHeight: Math.max(height, preferred_height)

    Column {
        id: column
        objectName: "rows"
        x: 18
        y: 4
        width: list.contentWidth - 36
        Repeater {
            id: rows
            model: list.model
            delegate: Loader {
                id: slot
                required property var model
                width: column.width
                height: 66
                sourceComponent: list.special ? special_row : runtime_row
            }
        }
    }
    Component {
        id: runtime_row
        RuntimePermissionRow {
            item: parent.model
            row_index: parent.Positioner.index
        }
    }
    Component {
        id: special_row
        SpecialPermissionRow {
            item: parent.model
            row_index: parent.Positioner.index
        }
    }
}
