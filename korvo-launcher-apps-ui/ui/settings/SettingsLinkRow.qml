import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// A 60 px row of the ABOUT card: a glyph and a grey label over a bold value. Not clickable.
// The card clips its rows to its rounded corners; Qt Quick's software renderer clips only to
// rectangles, so the row's outline itself stops where a corner of `clip_radius` would cut it: a
// 1 px line at the edge is half covered where the arc has come within half a pixel of it.
Item {
    id: row
    property bool show_border: true
    property string icon: ""
    property string label: ""
    property string value: ""
    property color value_color: Theme.icon_color
    // The radius of the card's corners at the row's top and at its bottom (0: none there).
    property real top_clip_radius: 0
    property real bottom_clip_radius: 0
    readonly property color border_colour: Theme.backdrop_divider_color

    function cut(radius) { return radius > 0.5 ? radius - Math.sqrt(radius * radius - (radius - 0.5) * (radius - 0.5)) : 0 }
    readonly property real top_cut: cut(top_clip_radius)
    readonly property real bottom_cut: cut(bottom_clip_radius)

    implicitHeight: 60
    height: 60
    // The narrowest it lays out in: the glyph and its label and value whole.
    readonly property real least_width: 18 + 22 + 14 + Math.max(label_text.implicitWidth, value_text.implicitWidth) + 18

    Item {
        objectName: "outline"
        anchors.fill: parent
        visible: row.show_border
        Rectangle { x: row.top_cut; width: row.width - 2 * row.top_cut; height: 1; color: row.border_colour }
        Rectangle { x: row.bottom_cut; y: row.height - 1; width: row.width - 2 * row.bottom_cut; height: 1; color: row.border_colour }
        Rectangle { y: row.top_cut; width: 1; height: row.height - row.top_cut - row.bottom_cut; color: row.border_colour }
        Rectangle { x: row.width - 1; y: row.top_cut; width: 1; height: row.height - row.top_cut - row.bottom_cut; color: row.border_colour }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 14
        MaterialIcon {
            Layout.fillHeight: true
            Layout.preferredWidth: 22
            icon: row.icon
            size: 22
            colour: Theme.secondary_text_color
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            LauncherText {
                id: label_text
                Layout.fillWidth: true
                text: row.label
                font.family: Theme.ui_font_family
                size: 12 * Theme.ui_scale
                color: Theme.secondary_text_color
            }
            LauncherText {
                id: value_text
                objectName: "value"
                Layout.fillWidth: true
                text: row.value
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 14.5 * Theme.ui_scale
                color: row.value_color
            }
        }
    }
}
