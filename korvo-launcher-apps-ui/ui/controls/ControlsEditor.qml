import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The editor of the open profile: its name with "Rename", the three summary tiles, the visual
// editor's button, the six lists, the JSON switch, the JSON editor while it is open and the
// status line. Each focusable element asks to be revealed when the focus arrives on it.
Column {
    id: editor
    property var page
    readonly property int focused: page.focused_element
    readonly property int bindings: page.rows_of(page.binding_rows)
    readonly property int sets: page.rows_of(page.action_set_rows)
    signal reveal_editor_band(real top, real height)

    spacing: 8
    // The narrowest it lays out: the widest button label, a tile's title with its paddings, a
    // row's two buttons with theirs, the JSON editor's pair of buttons.
    Layout.minimumWidth: Math.max(listen.implicitWidth, json_switch.implicitWidth,
                                  gamepads_tile.minimum_width, touch_tile.minimum_width, set_tile.minimum_width,
                                  12 + 82 + 8 + 64 + 8 + 8, json_editor.item ? json_editor.item.Layout.minimumWidth : 0)

    // Placed first: what the previous key opened may not have been laid out yet.
    function reveal(item, top, height) {
        editor.forceLayout()
        const at = item.mapToItem(editor, 0, top)
        editor.reveal_editor_band(at.y, height)
    }

    // One line, cut at the editor's width; the notes that run longer wrap.
    // qmllint disable unqualified
    component Note: LauncherText {
        width: editor.width
        horizontalAlignment: Text.AlignLeft
        clip: wrapMode === Text.NoWrap
        font.family: Theme.ui_font_family
        size: 12 * Theme.ui_scale
        color: Theme.secondary_text_color
    }
    component Caption: SectionLabel {
        width: editor.width
    }
    // qmllint enable unqualified
    // Asks for its target's band when the target gains the focus, never when it keeps or loses it.
    component RevealOnFocus: ChangeTracker {
        property Item target
        property real band_height: 0
        onChange: value => { if (value) editor.reveal(target, 0, band_height) }
    }
    // qmllint disable unqualified
    component SummaryTile: Rectangle {
        id: tile
        property string title: ""
        property string value: ""
        property bool highlighted: false
        property int position: 0
        readonly property real minimum_width: 12 + title_text.implicitWidth + 8 + 8 + 8
        width: editor.width
        height: 48
        radius: Theme.box_radius
        color: highlighted ? ColourRules.with_alpha(Theme.accent_color, 0.14) : ColourRules.with_alpha(Theme.icon_color, 0.04)
        border.width: highlighted ? 2 : 0
        border.color: Theme.accent_light
        // The title whole, the value in what is left at the right end, cut short when it must be.
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            spacing: 8
            LauncherText {
                id: title_text
                Layout.fillHeight: true
                Layout.minimumWidth: implicitWidth
                verticalAlignment: Text.AlignVCenter
                text: tile.title
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.ui_font_family
                size: 13 * Theme.ui_scale
                font.weight: 800
                color: Theme.icon_color
            }
            // The rest of the row, its text at the right end.
            LauncherText {
                objectName: "value"
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                verticalAlignment: Text.AlignVCenter
                text: tile.value
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                font.family: Theme.ui_font_family
                size: 12 * Theme.ui_scale
                font.weight: 800
                color: tile.enabled ? Theme.accent_light : Theme.dim_text_color
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: tile.enabled
            cursorShape: Qt.PointingHandCursor
            onClicked: editor.page.act(editor.page.editor_focus_start + tile.position, false)
        }
        RevealOnFocus { target: tile; band_height: 48; watch: tile.highlighted }
    }
    // qmllint enable unqualified
    // The rows of one list; focusable lists start at `first` in the editor's numbering.
    // qmllint disable unqualified
    component RowList: Column {
        id: list
        property var rows: null
        property int first: -1
        width: editor.width
        // An empty list takes no place, so no second gap opens around it.
        visible: editor.page.rows_of(rows) > 0
        spacing: 8
        Repeater {
            model: list.rows
            delegate: ControlsEditorListRow {
                id: entry
                required property int index
                required property var model
                width: list.width
                item: ({ id: model.id, primary_label: model.primary_label, secondary_label: model.secondary_label,
                         detail: model.detail, title: model.title, active: model.active })
                highlighted: list.first >= 0 && editor.focused === list.first + index
                secondary_focused: list.first === 5 && editor.page.row_action_focused
                onPrimary_clicked: if (list.first >= 0) editor.page.act(editor.page.editor_focus_start + list.first + index, false)
                onSecondary_clicked: if (list.first === 5) editor.page.act(editor.page.editor_focus_start + 5 + index, true)
                RevealOnFocus { target: entry; band_height: entry.height; watch: entry.highlighted }
            }
        }
    }
    // qmllint enable unqualified

    Caption { text: "PROFILE" }
    Rectangle {
        id: name_row
        objectName: "profile_name_row"
        width: editor.width
        height: 42
        radius: Theme.box_radius
        color: Theme.deep_surface
        border.width: editor.focused === 0 ? 2 : 1
        border.color: editor.focused === 0 ? Theme.accent_light : Theme.field_border
        RevealOnFocus { target: name_row; band_height: 42; watch: editor.focused === 0 }
        // At its exact size, as LauncherText draws texts: laid out at the next whole pixel size and
        // scaled down.
        TextInput {
            id: name_input
            objectName: "profile_name"
            readonly property real text_size: 13 * Theme.ui_scale
            x: 12
            y: 4
            width: Math.max(0, editor.width - 108) / scale
            height: 34 / scale
            scale: Theme.pixel_scale(text_size)
            transformOrigin: Item.TopLeft
            clip: true
            text: editor.page.profile_name_text
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: TextInput.AlignLeft
            selectByMouse: true
            // The system's selection blue, a colour of no token.
            selectionColor: "#0078d4"
            selectedTextColor: ColourScheme.scheme_background
            font.family: Theme.ui_font_family
            font.pixelSize: Theme.whole_pixels(text_size)
            color: Theme.icon_color
            onTextEdited: editor.page.profile_name_text = text
            // Escape, Return and the arrows that leave the field are the shell's keys.
            Keys.onPressed: event => { event.accepted = LauncherShell.field_key_pressed(event.key, event.isAutoRepeat, false) }
            Accessible.role: Accessible.EditableText
            Accessible.name: "Profile name"
        }
        Rectangle {
            objectName: "rename"
            x: editor.width - 92
            y: 5
            width: 86
            height: 32
            radius: Theme.small_radius
            color: ColourRules.with_alpha(Theme.accent_color, 0.18)
            LauncherText {
                anchors.centerIn: parent
                text: "Rename"
                font.family: Theme.ui_font_family
                size: 11 * Theme.ui_scale
                font.weight: 800
                color: Theme.accent_light
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: editor.page.act(editor.page.editor_focus_start, false)
            }
        }
    }
    SummaryTile {
        id: gamepads_tile
        objectName: "tile_android_gamepads"
        title: "Android gamepads"
        value: editor.page.android_gamepads_summary
        position: 1
        highlighted: editor.focused === 1
    }
    SummaryTile {
        id: touch_tile
        objectName: "tile_touch_controller"
        title: "Touch controller"
        value: editor.page.touch_controller_summary
        position: 2
        highlighted: editor.focused === 2
    }
    SummaryTile {
        id: set_tile
        objectName: "tile_active_action_set"
        title: "Active action set"
        value: editor.page.active_action_set_summary
        position: 3
        enabled: editor.sets > 1
        highlighted: editor.focused === 3
    }
    ControlsButton {
        id: listen
        objectName: "listen_and_place"
        width: editor.width
        primary: true
        text: "Listen & place controls over the running game"
        highlighted: editor.focused === 4
        onClicked: editor.page.act(editor.page.editor_focus_start + 4, false)
        RevealOnFocus { target: listen; band_height: 40; watch: listen.highlighted }
    }
    Note {
        size: 11 * Theme.ui_scale
        font.weight: 700
        wrapMode: Text.WordWrap
        text: "Use the visual editor for source listening, touch-zone placement, layout variants, and live Test mode."
    }

    Caption { text: "BINDINGS & ACTIVATORS" }
    Note { objectName: "no_bindings"; visible: editor.bindings === 0; text: "No bindings" }
    RowList { objectName: "binding_rows"; rows: editor.page.binding_rows; first: 5 }
    Caption { text: "ACTIONS & OUTPUTS" }
    RowList { objectName: "action_rows"; rows: editor.page.action_rows }
    Note { objectName: "no_actions"; visible: editor.page.rows_of(editor.page.action_rows) === 0; text: "No actions" }
    Caption { text: "ACTION SETS & LAYERS" }
    RowList { objectName: "action_set_rows"; rows: editor.page.action_set_rows; first: 5 + editor.bindings }
    Caption { text: "CONNECTED CONTROLLERS" }
    Note {
        objectName: "no_controllers"
        visible: editor.page.rows_of(editor.page.controller_rows) === 0
        text: "No controllers connected"
    }
    RowList { objectName: "controller_rows"; rows: editor.page.controller_rows; first: 5 + editor.bindings + editor.sets }
    Caption { text: "DEVICE CALIBRATION" }
    Note {
        objectName: "default_calibration"
        visible: editor.page.rows_of(editor.page.calibration_rows) === 0
        wrapMode: Text.WordWrap
        text: "Default normalization; no per-device calibration"
    }
    RowList { objectName: "calibration_rows"; rows: editor.page.calibration_rows }
    Caption { text: "TOUCH LAYOUTS" }
    RowList { objectName: "touch_layout_rows"; rows: editor.page.touch_layout_rows }

    ControlsButton {
        id: json_switch
        objectName: "json_switch"
        width: editor.width
        text: editor.page.json_mode ? "Hide Advanced JSON" : "Advanced · Edit profile JSON"
        highlighted: editor.focused === 5 + editor.page.editor_list_rows
        onClicked: editor.page.act(editor.page.editor_focus_start + 5 + editor.page.editor_list_rows, false)
        RevealOnFocus { target: json_switch; band_height: 40; watch: json_switch.highlighted }
    }
    Conditional {
        id: json_editor
        objectName: "json_editor"
        width: editor.width
        height: item ? (item as Item).implicitHeight : 0
        condition: editor.page.json_mode
        // qmllint disable unqualified
        sourceComponent: Component {
            ControlsJsonEditor {
                id: json_form
                page: editor.page
                onReveal_band: (top, height) => editor.reveal(json_form, top, height)
            }
        }
        // qmllint enable unqualified
    }
    LauncherText {
        id: status
        objectName: "status"
        visible: editor.page.editor_message !== ""
        width: editor.width
        text: editor.page.editor_message
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.WordWrap
        font.family: Theme.ui_font_family
        size: 12 * Theme.ui_scale
        font.weight: 700
        color: Theme.label_text_color
        // A new message answers what was just done, often from the buttons right above it at the
        // column's foot: the column scrolls on to its end, the line being its last part, so the
        // line is never left under the sheet's edge. The same message again (a second copy) is
        // a new one too.
        ChangeTracker {
            watch: editor.page.editor_message_posts
            onChange: { if (editor.page.editor_message !== "") editor.reveal(status, 0, Infinity) }
        }
    }
}
