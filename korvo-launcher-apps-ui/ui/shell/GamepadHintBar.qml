import QtQuick
import Korvo.Launcher

// The footer that says what the buttons and keys do: `start_hints` packed against the left
// padding, `end_hints` and the switch hint against the right one, a 1-pixel rule on top. Each
// list is a model of hint records (glyph, label, style) or a plain list of them; a plain list
// goes into rows the bar keeps, so a new list keeps the entries: a changed record updates its
// entry, a shorter list drops the surplus. The bar has no fill of its own. Paddings and spacings
// follow size_factor alone, the height the UI scale too. Hints wider than the bar overlap; the
// bar drops or elides nothing.
Item {
    id: bar
    property var start_hints: []
    property var end_hints: []
    property bool show_switch_hint: false
    property bool show_top_rule: true
    property real ui_scale: Theme.ui_scale
    property real size_factor: 1.0

    readonly property real bar_height: 46 * ui_scale * size_factor
    readonly property real padding: 32 * size_factor
    readonly property real spacing: 16 * size_factor
    readonly property bool has_start: start_entries.count > 0
    readonly property bool has_end: end_entries.count > 0 || show_switch_hint

    // A model is shown as it is; a plain list through the bar's own rows.
    function rows_of(hints, own) {
        return hints && typeof hints.rowCount === "function" ? hints : own
    }
    function list_of(hints) {
        return hints && typeof hints.rowCount !== "function" ? hints : []
    }

    readonly property HintRecordModel start_rows: HintRecordModel {
        records: bar.list_of(bar.start_hints)
    }
    readonly property HintRecordModel end_rows: HintRecordModel {
        records: bar.list_of(bar.end_hints)
    }

    implicitHeight: bar_height
    implicitWidth: 2 * padding + start_group.width + end_group.width + (has_start ? spacing : 0) + (has_end ? spacing : 0)

    Conditional {
        condition: bar.show_top_rule
        // qmllint disable unqualified
        sourceComponent: Component {
            HintBarTopRule {
                objectName: "rule"
                width: bar.width
            }
        }
        // qmllint enable unqualified
    }

    Row {
        id: start_group
        objectName: "start_group"
        x: bar.padding
        spacing: bar.spacing
        Repeater {
            id: start_entries
            model: bar.rows_of(bar.start_hints, bar.start_rows)
            // qmllint disable unqualified
            delegate: HintBarFirstEntry {
                height: bar.bar_height
                ui_scale: bar.ui_scale
                size_factor: bar.size_factor
            }
            // qmllint enable unqualified
        }
    }

    // The free width between the groups, with one spacing on each side that has a group.
    Item {
        objectName: "spacer"
        x: bar.padding + (bar.has_start ? start_group.width + bar.spacing : 0)
        width: Math.max(0, end_group.x - (bar.has_end ? bar.spacing : 0) - x)
        height: bar.bar_height
    }

    Row {
        id: end_group
        objectName: "end_group"
        x: bar.width - bar.padding - width
        spacing: bar.spacing
        Repeater {
            id: end_entries
            model: bar.rows_of(bar.end_hints, bar.end_rows)
            // qmllint disable unqualified
            delegate: HintBarFirstEntry {
                height: bar.bar_height
                ui_scale: bar.ui_scale
                size_factor: bar.size_factor
            }
            // qmllint enable unqualified
        }
        Conditional {
            condition: bar.show_switch_hint
            // qmllint disable unqualified
            sourceComponent: Component {
                SwitchHoldHint {
                    height: bar.bar_height
                    ui_scale: bar.ui_scale
                    size_factor: bar.size_factor
                }
            }
            // qmllint enable unqualified
        }
    }
}
