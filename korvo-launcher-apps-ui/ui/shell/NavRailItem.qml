import QtQuick
import Korvo.Launcher

// One entry of the navigation rail: its icon and label in a rounded box, one row high. `kind`
// gives the look: "page" (the four pages, with their selected look and page mark), "action"
// (Report a problem and the diagnostic entries) or "quit". It only shows its inputs; a click
// raises `clicked` and changes nothing of its own.
Rectangle {
    id: entry
    property string icon: ""
    property string label: ""
    property string kind: "page"
    property bool selected: false
    property bool focused: false
    readonly property bool hovered: touch.containsMouse
    signal clicked()

    readonly property bool selected_page: kind === "page" && selected

    implicitHeight: Theme.rail_row_height
    radius: Theme.item_radius
    color: selected_page ? ColourRules.with_alpha(Theme.accent_color, 0.13)
         : hovered ? ColourRules.with_alpha(Theme.icon_color, kind === "quit" ? 0.10 : 0.07)
         : kind === "quit" ? Theme.raised_surface : "transparent"
    border.width: focused ? 2 : kind === "quit" ? 1 : 0
    border.color: focused ? Theme.accent_color : Theme.card_border

    // Only the background fades; the border, the mark and the colours change at once.
    Behavior on color {
        ColorAnimation {
            duration: Theme.motion_fast
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.ease
        }
    }

    // Flush with the rail's left edge, 16 px to the left of the entry.
    Conditional {
        objectName: "mark"
        condition: entry.selected
        x: -16
        y: (entry.height - 24) / 2
        sourceComponent: Component { NavPageMark {} }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.clicked()
    }

    Item {
        x: 14
        width: 22
        height: entry.height
        MaterialIcon {
            objectName: "icon"
            anchors.fill: parent
            icon: entry.icon
            size: 22
            colour: entry.selected_page ? Theme.accent_light : entry.kind === "quit" ? Theme.danger_color : Theme.body_text_color
        }
    }

    LauncherText {
        objectName: "label"
        x: 14 + 22 + 13
        width: Math.max(0, entry.width - 63)
        height: entry.height
        text: entry.label
        font.family: Theme.ui_font_family
        font.weight: 800
        size: 14.5 * Theme.ui_scale
        color: entry.selected_page ? Theme.accent_light : Theme.body_text_color
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.name: entry.label
    }
}
