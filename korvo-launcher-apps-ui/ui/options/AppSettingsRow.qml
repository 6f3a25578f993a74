import QtQuick
import Korvo.Launcher

// One row of the options list: a card with an icon tile, a title, a one-line subtitle and, for
// the rows that open a sheet, a chevron. It is highlighted while the page's selection is its
// index or the pointer is over it (either suffices); only the card fades, over hover_ms. A click
// raises `activated`. The destructive row is red whatever its state, its card red when lit.
Rectangle {
    id: row
    property int row_index: 0
    property string row_icon: ""
    property string row_title: ""
    property string row_subtitle: ""
    property bool show_chevron: false
    property bool destructive: false
    property int selected_row: -1
    readonly property bool highlighted: selected_row === row_index || touch.containsMouse
    signal activated()

    readonly property color accent: destructive ? Theme.danger_color : Theme.accent_color

    implicitHeight: 60
    radius: Theme.button_radius
    border.width: 1
    color: highlighted ? ColourRules.with_alpha(accent, destructive ? 0.13 : 0.12) : "transparent"
    border.color: highlighted ? ColourRules.with_alpha(accent, destructive ? 0.45 : 0.4)
                              : ColourRules.with_alpha(Theme.icon_color, 0.04)
    Behavior on color { ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
    Behavior on border.color { ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activated()
    }

    Rectangle {
        objectName: "icon_tile"
        x: 14
        y: 10
        width: 40
        height: 40
        radius: Theme.field_radius
        border.width: 1
        color: row.destructive ? ColourRules.with_alpha(Theme.danger_color, 0.13) : ColourRules.with_alpha(Theme.icon_color, 0.05)
        border.color: row.destructive ? ColourRules.with_alpha(Theme.danger_color, 0.3) : ColourRules.with_alpha(Theme.icon_color, 0.07)
        MaterialIcon {
            anchors.fill: parent
            size: 22
            icon: row.row_icon
            // The highlighted icon's blue and the destructive label's pink are the row's own.
            colour: row.destructive ? Theme.danger_color : row.highlighted ? "#9fc7ff" : Theme.body_text_color
        }
    }

    // The title above the subtitle, centred together in the card; without a chevron the column
    // runs to the card's right padding.
    Item {
        id: texts
        objectName: "texts"
        x: 68
        width: Math.max(0, row.width - 68 - 14 - (row.show_chevron ? 36 : 0))
        height: row.height
        readonly property real pair_height: title.implicitHeight + 2 + subtitle.implicitHeight
        LauncherText {
            id: title
            objectName: "title"
            y: (texts.height - texts.pair_height) / 2
            width: texts.width
            text: row.row_title
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            font.family: Theme.ui_font_family
            font.weight: 800
            size: 15 * Theme.ui_scale
            color: row.destructive ? "#e8918c" : row.highlighted ? Theme.primary_text_color : Theme.label_text_color
        }
        LauncherText {
            id: subtitle
            objectName: "subtitle"
            y: title.y + title.implicitHeight + 2
            width: texts.width
            text: row.row_subtitle
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            font.family: Theme.ui_font_family
            font.weight: 700
            size: 12 * Theme.ui_scale
            color: row.destructive ? ColourRules.with_alpha(Theme.danger_color, 0.72) : Theme.secondary_text_color
        }
    }

    Conditional {
        objectName: "chevron"
        x: row.width - 36
        width: 22
        height: row.height
        condition: Conditions.app_settings_row_chevron_shown(row)
        // qmllint disable unqualified
        sourceComponent: Component {
            AppSettingsRowChevron { highlighted: row.highlighted }
        }
        // qmllint enable unqualified
    }
}
