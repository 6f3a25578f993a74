import QtQuick
import Korvo.Launcher

// The arrow at the end of an options row that opens a sheet: 22 wide, as tall as the row, the
// glyph centred; brighter while its row is highlighted.
Item {
    id: chevron
    property bool highlighted: false

    implicitWidth: 22
    implicitHeight: 60

    MaterialIcon {
        objectName: "glyph"
        y: (chevron.height - height) / 2
        width: 22
        height: 22
        size: 22
        icon: "chevron_right"
        colour: chevron.highlighted ? Theme.secondary_text_color : Theme.faint_text_color
    }
}
