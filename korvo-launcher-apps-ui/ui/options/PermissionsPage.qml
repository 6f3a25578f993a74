import QtQuick
import Korvo.Launcher

// The permissions sheet of the options view: the "Permissions" and "Special" tabs, the filter
// over the runtime list, and the list of the tab shown or its empty state. Everything shown is
// the application's (filtered and sorted there); every choice leaves as a request by name.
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
        height: Theme.track_height
        radius: Theme.item_radius
        color: Theme.track_surface
        border.width: 1
        border.color: Theme.track_border

        // qmllint disable unqualified
        component Tab: Rectangle {
            id: tab
            property int tab_index: 0
            property string label: ""
            readonly property bool chosen: (tab_index === 1) === page.special_tab
            objectName: "tab" + tab_index
            y: 3
            // An equal share of the track, but never narrower than the label.
            width: Math.max(label_text.width, (tabs.width - 9) / 2)
            height: 40
            radius: 9
            color: chosen ? ColourRules.with_alpha(Theme.accent_color, 0.16) : "transparent"
            Behavior on color { ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
            border.width: chosen ? 1 : 0
            border.color: ColourRules.with_alpha(Theme.accent_color, 0.4)
            LauncherText {
                id: label_text
                objectName: "label"
                x: (tab.width - width) / 2
                y: (40 - height) / 2
                text: tab.label
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 14 * Theme.ui_scale
                color: tab.chosen ? Theme.label_text_color : Theme.secondary_text_color
            }
            MouseArea {
                objectName: "touch"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: LauncherWindow.select_permissions_tab(tab.tab_index)
            }
        }
        // qmllint enable unqualified
        Tab { id: first_tab; tab_index: 0; label: "Permissions"; x: 3 }
        Tab { tab_index: 1; label: "Special"; x: first_tab.x + first_tab.width + 3 }
    }

    Rectangle {
        id: filter_box
        objectName: "filter"
        x: 18
        y: 68 + 2
        width: Math.max(0, page.panel_width - 36)
        height: Theme.hint_row_height
        radius: Theme.field_radius
        color: Theme.field_surface
        border.width: 1
        border.color: filter_input.activeFocus ? Theme.accent_color : Theme.field_border
        Behavior on border.color { ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
        MaterialIcon {
            objectName: "search_icon"
            x: 14
            y: (filter_box.height - height) / 2
            width: 18
            height: 18
            icon: "search"
            size: 18
            colour: filter_input.activeFocus ? Theme.accent_light : Theme.secondary_text_color
        }
        // The input at its exact size, as LauncherText draws texts: laid out at the next whole
        // pixel size and scaled down; its box is the field's text area.
        TextInput {
            id: filter_input
            objectName: "filter_input"
            readonly property real text_size: 14.5 * Theme.ui_scale
            readonly property real box_x: 14 + 18 + 8
            readonly property real box_width: Math.max(0, filter_box.width - box_x - 14)
            readonly property real box_height: 20 * Theme.ui_scale
            x: box_x
            y: (filter_box.height - box_height) / 2
            width: box_width / scale
            height: box_height / scale
            scale: Theme.pixel_scale(text_size)
            transformOrigin: Item.TopLeft
            clip: true
            horizontalAlignment: TextInput.AlignLeft
            verticalAlignment: TextInput.AlignVCenter
            font.family: Theme.ui_font_family
            font.weight: 700
            font.pixelSize: Theme.whole_pixels(text_size)
            color: Theme.icon_color
            // The system's selection blue, a colour of no token.
            selectionColor: "#0078d4"
            selectedTextColor: ColourScheme.scheme_background
            // qmllint disable unqualified
            cursorDelegate: Rectangle {
                width: 1 / filter_input.scale
                color: Theme.icon_color
                visible: filter_input.cursorVisible
            }
            // qmllint enable unqualified
            Accessible.role: Accessible.EditableText
            Accessible.name: "Filter permissions"
            onTextEdited: LauncherWindow.app_settings_filter(text)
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
            width: filter_input.box_width
            height: filter_input.box_height
            sourceComponent: LauncherText {
                text: "Filter permissions"
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font.family: Theme.ui_font_family
                font.weight: 700
                size: 14.5 * Theme.ui_scale
                color: Theme.secondary_text_color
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
            // qmllint disable unqualified
            sourceComponent: PermissionList {
                model: page.permission_rows
            }
            // qmllint enable unqualified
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
            // qmllint disable unqualified
            sourceComponent: PermissionList {
                special: true
                model: page.special_permission_rows
            }
            // qmllint enable unqualified
        }
    }
}
