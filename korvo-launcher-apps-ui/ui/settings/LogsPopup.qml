import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The logs panel beside the page stack, log_panel_width wide (its implicit width; a window too
// narrow for that beside the rail gives it less, at most `widest`): "Logs" with copy and close,
// the session line, and the log text or its empty state. Its left strip resizes it within
// 300..900 from the width it is shown at, and no wider than it can be shown, so that what it
// keeps is what it shows; each opening starts again at 480. The strip shows the window's
// background where nothing of the panel is drawn. The panel takes no focus of its own (the log
// text takes the keyboard with a click, to select, and gives Escape back), and the pointer never
// reaches a page it covers.
Item {
    id: panel
    property real log_panel_width: 480
    // The widest its place shows it now.
    property real widest: 900
    property string logs_text: ""
    property string session: ""
    readonly property real content_width: width - 6
    signal copy()
    signal close()

    implicitWidth: log_panel_width

    // The width to keep after a drag of `delta` px to the right from the width shown: dragging
    // left widens the panel, as far as its place shows it. A drag that changes nothing shown
    // keeps what the panel had (below its least the panel shows less than 300 whatever it
    // keeps), so a wider window shows it as before.
    function dragged_width(width, delta) {
        const next = Math.min(Math.max(width - delta, 300), 900, Math.max(300, panel.widest))
        return Math.min(next, panel.widest) === width ? panel.log_panel_width : next
    }

    CoverTouch {
        objectName: "cover_touch"
        anchors.fill: parent
    }

    Rectangle {
        objectName: "grip"
        width: 6
        height: panel.height
        // Over a page in a narrow window too: what the strip would show beside it.
        color: grip_touch.containsMouse || grip_touch.pressed ? Theme.field_border : Theme.window_background
        Behavior on color { ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
        MouseArea {
            id: grip_touch
            objectName: "grip_touch"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.SizeHorCursor
            property real press_x: 0
            onPressed: mouse => press_x = mouse.x
            onPositionChanged: mouse => {
                if (pressed)
                    panel.log_panel_width = panel.dragged_width(panel.width, mouse.x - press_x)
            }
        }
    }

    Rectangle {
        objectName: "body"
        x: 6
        width: panel.content_width
        height: panel.height
        color: Theme.rail_surface

        Rectangle {
            width: 1
            height: parent.height
            color: Theme.sheet_edge_color
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            // "Logs", then the copy and close buttons at the right end. A panel narrower than the
            // header's least (a page area that narrow) has the header give way from the left,
            // each part whole or not at all: the title first, then the copy button, then the room
            // right of the close button, which stays in view whole down to a panel of its grip
            // and the button.
            Item {
                id: header
                objectName: "header"
                Layout.fillWidth: true
                // The tallest of the title and the buttons, 12 px above and below.
                readonly property real row_height: Math.max(34, title.implicitHeight)
                Layout.preferredHeight: 12 + row_height + 12
                readonly property bool copy_shown: width >= 16 + 34 + 8 + 34 + 12
                LauncherText {
                    id: title
                    objectName: "title"
                    x: 16
                    y: 12
                    width: Math.max(0, copy_button.x - 8 - x)
                    height: header.row_height
                    visible: header.copy_shown && width >= implicitWidth
                    text: "Logs"
                    verticalAlignment: Text.AlignVCenter
                    font.family: Theme.ui_font_family
                    font.weight: 800
                    size: 16 * Theme.ui_scale
                    color: Theme.primary_text_color
                }
                SidePanelButton {
                    id: copy_button
                    objectName: "copy_button"
                    x: close_button.x - 8 - width
                    y: close_button.y
                    visible: header.copy_shown
                    icon: "content_copy"
                    onClicked: panel.copy()
                }
                // Right of the body's 1 px edge at the least.
                SidePanelButton {
                    id: close_button
                    objectName: "close_button"
                    x: Math.max(1, header.width - 12 - width)
                    y: 12 + (header.row_height - height) / 2
                    icon: "close"
                    onClicked: panel.close()
                }
            }
            LauncherText {
                objectName: "session"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 10
                text: "Session: " + Labels.shown(panel.session)
                elide: Text.ElideRight
                font.family: Theme.mono_font_family
                font.weight: 700
                size: 11 * Theme.ui_scale
                color: Theme.secondary_text_color
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Theme.separator_color
            }
            Rectangle {
                id: list_area
                objectName: "list_area"
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: Theme.deep_surface
                Conditional {
                    objectName: "LogsEmptyState"
                    anchors.fill: parent
                    condition: Conditions.logs_empty_state_shown(panel)
                    sourceComponent: Component { LogsEmptyState {} }
                }
                Conditional {
                    objectName: "LogLineRow"
                    anchors.fill: parent
                    condition: Conditions.log_lines_shown(panel)
                    // qmllint disable unqualified
                    sourceComponent: Component { LogLineRow { text: panel.logs_text } }
                    // qmllint enable unqualified
                }
            }
        }
    }
}
