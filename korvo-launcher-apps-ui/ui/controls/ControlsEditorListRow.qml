pragma ComponentBehavior: Bound
import QtQuick
import Korvo.Launcher

// One row of an editor list: the row's title and detail, then its first button (82 wide) while
// it has a primary label and its second (64 wide, the red one) while it has a secondary label.
Rectangle {
    id: row
    // The row's record: id, primary_label, secondary_label, detail, title, active.
    property var item: ({})
    property bool highlighted: false
    property bool secondary_focused: false
    signal primary_clicked()
    signal secondary_clicked()

    readonly property string primary_label: item.primary_label || ""
    readonly property string secondary_label: item.secondary_label || ""
    readonly property real buttons_width: (primary_label !== "" ? 82 + 8 : 0) + (secondary_label !== "" ? 64 + 8 : 0)

    // Never under 72, however little its texts need.
    implicitHeight: Math.max(72, texts.implicitHeight + 16)
    height: implicitHeight
    radius: Theme.box_radius
    color: highlighted ? ColourRules.with_alpha(Theme.accent_color, 0.14)
         : item.active ? ColourRules.with_alpha(Theme.accent_color, 0.10) : ColourRules.with_alpha(Theme.icon_color, 0.04)
    border.width: highlighted ? 2 : 1
    border.color: highlighted ? Theme.accent_light
                : item.active ? ColourRules.with_alpha(Theme.accent_color, 0.38) : ColourRules.with_alpha(Theme.icon_color, 0.06)

    Column {
        id: texts
        x: 12
        y: 8
        width: Math.max(0, row.width - 12 - 8 - row.buttons_width)
        spacing: 3
        LauncherText {
            objectName: "title"
            width: parent.width
            text: Labels.shown(row.item.title)
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            font.family: Theme.ui_font_family
            size: 13 * Theme.ui_scale
            font.weight: 800
            color: Theme.icon_color
        }
        LauncherText {
            objectName: "detail"
            width: parent.width
            text: row.item.detail || ""
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            font.family: Theme.ui_font_family
            size: 11 * Theme.ui_scale
            font.weight: 700
            color: Theme.secondary_text_color
        }
    }

    component RowButton: Rectangle {
        id: part
        property string label: ""
        property color label_colour: Theme.label_text_color
        signal clicked()
        y: 8
        height: row.height - 16
        radius: Theme.small_radius
        LauncherText {
            anchors.centerIn: parent
            text: part.label
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.ui_font_family
            size: 11 * Theme.ui_scale
            font.weight: 800
            color: part.label_colour
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: part.clicked()
        }
    }
    RowButton {
        objectName: "primary"
        visible: row.primary_label !== ""
        x: row.width - 8 - (row.secondary_label !== "" ? 64 + 8 : 0) - 82
        width: 82
        label: row.primary_label
        color: row.highlighted && !row.secondary_focused ? ColourRules.with_alpha(Theme.accent_color, 0.34)
                                                         : ColourRules.with_alpha(Theme.icon_color, 0.08)
        onClicked: row.primary_clicked()
    }
    RowButton {
        objectName: "secondary"
        visible: row.secondary_label !== ""
        x: row.width - 8 - 64
        width: 64
        label: row.secondary_label
        // The remove button's reds are its own; no token holds them.
        label_colour: "#f4a4ac"
        color: ColourRules.with_alpha("#f16d7a", (row.highlighted && row.secondary_focused ? 64 : 24) / 255)
        onClicked: row.secondary_clicked()
    }
}
