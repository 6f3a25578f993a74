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

    // The record of a row's slot, whose `model` a plain Item does not have.
    function model_of(slot) {
        return slot ? slot.model : null
    }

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
            // qmllint disable unqualified
            delegate: Loader {
                id: slot
                required property var model
                width: column.width
                height: 66
                sourceComponent: list.special ? special_row : runtime_row
            }
            // qmllint enable unqualified
        }
    }
    // qmllint disable unqualified
    Component {
        id: runtime_row
        RuntimePermissionRow {
            item: list.model_of(parent)
            row_index: parent.Positioner.index
        }
    }
    Component {
        id: special_row
        SpecialPermissionRow {
            item: list.model_of(parent)
            row_index: parent.Positioner.index
        }
    }
    // qmllint enable unqualified
}
