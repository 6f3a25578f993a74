import QtQuick
import Korvo.Launcher

// The permissions sheet of the options view: the "Permissions" and "Special" tabs, the filter
// over the runtime list, and the list of the tab shown or its empty state. Everything shown is
// the application's (filtered and sorted there); every choice leaves as a request by name.
// Each text's alignment is set: an empty text left to its implied alignment asks the input
// method for a direction, which crashes Qt 6.4's Wayland client on a compositor without a seat.
OptionSheet {
    id: page
    property int selected_tab: 0
    property var permission_rows: null
    property var special_permission_rows: null
    readonly property bool special_tab: selected_tab === 1
    readonly property int permission_count: permission_rows ? permission_rows.count ?? 0 : 0
    readonly property int special_count: special_permission_rows ? special_permission_rows.count ?? 0 : 0
    readonly property alias filter_text: filter_input.text

    sheet_title: "Permissions"

    // A closed sheet keeps its filter text but not the keyboard.
    onSheet_openChanged: if (!sheet_open) filter_input.focus = false

    Rectangle {
        id: tabs
        objectName: "tabs"
        x: 18
        y: 14
        width: Math.max(0, page.panel_width - 36)
        height: 46
        radius: 11
        color: "#161922"
        border.width: 1
        border.color: "#242832"

        component Tab: Rectangle {
            id: tab
            property int tab_index: 0
            property string label: ""
            readonly property bool chosen: (tab_index === 1) === page.special_tab
            objectName: "tab" + tab_index
            y: 3
            width: Math.max(0, (tabs.width - 9) / 2)
            height: 40
            radius: 9
            color: chosen ? ColourRules.with_alpha("#3ea6ff", 0.16) : "transparent"
            Behavior on color { ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
            border.width: chosen ? 1 : 0
            border.color: ColourRules.with_alpha(Theme.accent_color, 0.4)
            Text {
                objectName: "label"
                x: (tab.width - width) / 2
                y: (40 - height) / 2
                text: tab.label
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: Theme.ui_font_family
                font.weight: 800
                font.pixelSize: Math.round(14 * Theme.ui_scale)
                color: tab.chosen ? "#dde1e8" : "#7e8492"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.sheet_request("select_permissions_tab", [tab.tab_index])
            }
        }
        Tab { id: first_tab; tab_index: 0; label: "Permissions"; x: 3 }
        Tab { tab_index: 1; label: "Special"; x: first_tab.x + first_tab.width + 3 }
    }

    Rectangle {
        id: filter_box
        objectName: "filter"
        x: 18
        y: 68 + 2
        width: Math.max(0, page.panel_width - 36)
        height: 46 * Theme.ui_scale
        radius: 12
        color: "#1b1e25"
        border.width: 1
        border.color: filter_input.activeFocus ? Theme.accent_color : "#2a2e36"
        Behavior on border.color { ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
        MaterialIcon {
            objectName: "search_icon"
            x: 14
            y: (filter_box.height - height) / 2
            width: 18
            height: 18
            icon: "search"
            size: 18
            colour: filter_input.activeFocus ? "#7cc2ff" : "#7e8492"
        }
        TextInput {
            id: filter_input
            objectName: "filter_input"
            x: 14 + 18 + 8
            y: (filter_box.height - height) / 2
            width: Math.max(0, filter_box.width - x - 14)
            height: 20 * Theme.ui_scale
            clip: true
            horizontalAlignment: TextInput.AlignLeft
            verticalAlignment: TextInput.AlignVCenter
            font.family: Theme.ui_font_family
            font.weight: 700
            font.pixelSize: Math.round(14.5 * Theme.ui_scale)
            color: "#e7eaf0"
            selectionColor: "#0078d4"
            cursorDelegate: Rectangle {
                width: 1
                color: "#e7eaf0"
                visible: filter_input.cursorVisible
            }
            Accessible.role: Accessible.EditableText
            Accessible.name: "Filter permissions"
            onTextEdited: page.sheet_request("app_settings_filter", [text])
            // The field is no child of the shell's key scope: Escape here is the shell's Back.
            Keys.onEscapePressed: event => {
                event.accepted = true
                filter_input.focus = false
                page.close_requested()
            }
        }
        Conditional {
            objectName: "placeholder"
            condition: filter_input.text.length === 0
            x: filter_input.x
            y: filter_input.y
            width: filter_input.width
            height: filter_input.height
            sourceComponent: Text {
                text: "Filter permissions"
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font.family: Theme.ui_font_family
                font.weight: 700
                font.pixelSize: Math.round(14.5 * Theme.ui_scale)
                color: "#7e8492"
            }
        }
    }

    // The cell under the filter: at most one of the two lists and the two empty states.
    Item {
        id: cell
        objectName: "cell"
        y: filter_box.y + filter_box.height + 10
        width: page.panel_width
        height: Math.max(0, page.content_area.height - y)

        Conditional {
            objectName: "no_matching"
            anchors.fill: parent
            condition: !page.special_tab && page.permission_count === 0
            sourceComponent: PermissionsEmptyState { message: "No matching permissions" }
        }
        Conditional {
            objectName: "runtime_list"
            anchors.fill: parent
            condition: !page.special_tab && page.permission_count > 0
            sourceComponent: PermissionList {
                model: page.permission_rows
                onRequest: (callback, number) => page.sheet_request(callback, [number])
            }
        }
        Conditional {
            objectName: "no_special"
            anchors.fill: parent
            condition: page.special_tab && page.special_count === 0
            sourceComponent: PermissionsEmptyState { message: "No special permissions" }
        }
        Conditional {
            objectName: "special_list"
            anchors.fill: parent
            condition: page.special_tab && page.special_count > 0
            sourceComponent: PermissionList {
                special: true
                model: page.special_permission_rows
                onRequest: (callback, number) => page.sheet_request(callback, [number])
            }
        }
    }
}
