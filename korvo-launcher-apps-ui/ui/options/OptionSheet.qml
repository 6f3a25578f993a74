import QtQuick
import Korvo.Launcher

// The frame of the per-app option sheets: over the whole window a scrim that closes the sheet on
// a left click and takes the rest of the pointer, and a panel sliding in from the right edge with
// the sheet's title, the app's name, the sheet's content (its children) and a hint bar. A closed
// sheet is transparent, its panel just outside the right edge and its touch areas off, so it
// neither draws nor takes input.
Item {
    id: sheet
    property bool sheet_open: false
    property real sheet_width: 0
    property real sheet_height: 0
    property string sheet_title: ""
    property string sheet_subtitle: ""
    property bool desktop_mode: false
    // The panel's width where the window has room for it; a narrower window gives it less, and
    // always leaves the scrim's strip at its left edge, where a click or a tap closes the sheet.
    property real panel_wanted_width: Theme.sheet_width
    readonly property real panel_width: Theme.sheet_panel_width(panel_wanted_width, sheet_width)
    // The hint bar's entries for each presentation (the shell's select hints): models of hint
    // records or plain lists.
    property var desktop_hints: []
    property var gamepad_hints: []
    // The content, between the separator and the hint bar.
    default property alias content: content_area.data
    readonly property alias content_area: content_area
    signal close_requested()
    // The content raises its other requests itself: the root's callbacks on LauncherWindow, and
    // those that take the loaded app's package on SheetCalls, which supplies it.

    // 1 shown, 0 hidden; only opening and closing slide the panel, a resize moves it at once.
    property real shown: sheet_open ? 1 : 0
    Behavior on shown { NumberAnimation { duration: Theme.motion_medium; easing.type: Easing.Bezier; easing.bezierCurve: Theme.sheet_ease } }
    readonly property real panel_x: sheet_width - panel_width * shown

    width: sheet_width
    height: sheet_height
    visible: sheet_open || scrim.opacity > 0 || shown > 0

    Item {
        id: scrim
        objectName: "scrim"
        anchors.fill: parent
        opacity: sheet.sheet_open ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Theme.motion_scrim; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
        Rectangle {
            anchors.fill: parent
            color: ColourRules.with_alpha(Theme.scrim_color, 0.55)
        }
        CoverTouch {
            objectName: "scrim_touch"
            anchors.fill: parent
            enabled: sheet.sheet_open
            onTapped: sheet.close_requested()
        }
    }

    BoxShadow {
        x: panel.x
        width: panel.width
        height: panel.height
        offset_x: -12
        blur: 35
        shadow_alpha: sheet.sheet_open ? 0.55 : 0
        Behavior on shadow_alpha { NumberAnimation { duration: Theme.motion_medium; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
    }

    Rectangle {
        id: panel
        objectName: "panel"
        x: sheet.panel_x
        width: sheet.panel_width
        height: sheet.sheet_height
        gradient: Gradient {
            GradientStop { position: 0; color: ColourRules.with_alpha(Theme.card_surface, 0.99) }
            // The panel's darker end, a colour of no token.
            GradientStop { position: 1; color: "#101218" }
        }

        // Nothing on the panel reaches the scrim.
        CoverTouch {
            objectName: "panel_touch"
            anchors.fill: parent
            enabled: sheet.sheet_open
        }
        Rectangle {
            width: 1
            height: parent.height
            color: Theme.sheet_edge_color
        }

        Item {
            id: header
            objectName: "header"
            width: parent.width
            height: 22 + title.implicitHeight + 3 + subtitle.implicitHeight + 18
            LauncherText {
                id: title
                objectName: "title"
                x: 22
                y: 22
                width: Math.max(0, header.width - 44)
                text: sheet.sheet_title
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 18 * Theme.ui_scale
                color: Theme.primary_text_color
            }
            LauncherText {
                id: subtitle
                objectName: "subtitle"
                x: 22
                y: title.y + title.implicitHeight + 3
                width: title.width
                text: Labels.shown(sheet.sheet_subtitle)
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 12 * Theme.ui_scale
                color: Theme.secondary_text_color
            }
        }

        Separator {
            y: header.height
            width: parent.width
            height: 1
        }

        Item {
            id: content_area
            objectName: "content"
            y: header.height + 1
            width: parent.width
            height: Math.max(0, parent.height - y - hint_bar.height)
        }

        GamepadHintBar {
            id: hint_bar
            objectName: "hints"
            y: parent.height - height
            width: parent.width
            height: implicitHeight
            start_hints: sheet.desktop_mode ? sheet.desktop_hints : sheet.gamepad_hints
        }
    }
}
