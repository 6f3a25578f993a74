import QtQuick
import Korvo.Launcher

// The inside of a permission row: the title on the left, wrapped and never elided, and the
// 202 x 40 selector 4 px inside the right edge. The row gives the selector's labels and values.
Item {
    id: layout
    property string title: ""
    property string current_value: ""
    property alias labels: selector.labels
    property alias tones: selector.tones
    property alias values: selector.values
    property alias fallback_index: selector.fallback_index
    readonly property alias selector: selector
    signal segment_clicked(int index)

    LauncherText {
        id: title_text
        objectName: "title"
        x: 4
        y: 16
        width: Math.max(0, layout.width - 222)
        height: Math.max(0, layout.height - 32)
        text: Labels.shown(layout.title)
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        font.family: Theme.ui_font_family
        font.weight: 800
        size: 15.5 * Theme.ui_scale
        color: Theme.label_text_color
    }
    Item {
        id: column
        objectName: "selector_column"
        x: layout.width - 206
        y: 16
        width: 202
        height: Math.max(0, layout.height - 32)
        PermissionChoiceSelector {
            id: selector
            y: column.height > 40 ? (column.height - 40) / 2 : 0
            current_value: layout.current_value
            onSegment_clicked: index => layout.segment_clicked(index)
        }
    }
}
