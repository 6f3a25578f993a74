import QtQuick
import Korvo.Launcher

// The controls sheet of the options view: twice as wide as the others on a desktop, for its two
// columns. Its focus (`focus_model`) numbers everything focusable: the shell's keys move it and
// confirm through it, and the pointer acts through the same positions, so a click and a key
// always do the same thing.
OptionSheet {
    id: controls
    sheet_title: "Controls"
    panel_wanted_width: desktop_mode ? 880 : Theme.sheet_width

    property string assigned_profile_label: "No profile"
    property var profile_options: null
    property bool editor_available: false
    property var binding_rows: null
    property var action_rows: null
    property var action_set_rows: null
    property var controller_rows: null
    property var calibration_rows: null
    property var touch_layout_rows: null
    property string active_action_set_summary: ""
    property string touch_controller_summary: ""
    property string android_gamepads_summary: ""
    property string editor_message: ""
    // One more for every message the line is given, the same text again included.
    property int editor_message_posts: 0
    // The application's texts of the open profile; the fields edit copies of them, which a new
    // text from the application replaces, and so does each opening: one sheet serves every app,
    // and a text typed for one app and never applied is not another's.
    property string profile_name: ""
    property string profile_json: ""
    property string profile_name_text: profile_name
    property string profile_json_text: profile_json
    onProfile_nameChanged: profile_name_text = profile_name
    onProfile_jsonChanged: profile_json_text = profile_json

    readonly property ControlsFocus focus_model: focus_state
    ControlsFocus {
        id: focus_state
        profiles: controls.profile_options
        bindings: controls.binding_rows
        action_sets: controls.action_set_rows
        controllers: controls.controller_rows
        editor_available: controls.editor_available
        profile_name_text: controls.profile_name_text
        profile_json_text: controls.profile_json_text
    }
    property alias json_mode: focus_state.json_mode
    property alias row_action_focused: focus_state.row_action_focused
    property alias focus_index: focus_state.focus_index
    // The band each column was last asked to show, in its content's coordinates, and how many
    // times it has been asked: the panel's trackers scroll a column when its count moves, with
    // the band as it is then, so of two requests in one turn the later one wins.
    property real chooser_scroll_y: 0
    property real chooser_scroll_height: 0
    property int chooser_scroll_request: 0
    property real editor_scroll_y: 0
    property real editor_scroll_height: 0
    property int editor_scroll_request: 0
    property real panel_scroll_y: 0
    property real panel_scroll_height: 0
    property int panel_scroll_request: 0

    property alias profile_count: focus_state.profile_count
    property alias editor_list_rows: focus_state.editor_list_rows
    property alias editor_focus_start: focus_state.editor_focus_start
    property alias editor_focus_count: focus_state.editor_focus_count
    property alias focus_count: focus_state.focus_count
    property alias focused_element: focus_state.focused_element
    property alias trailing_pair_enabled: focus_state.trailing_pair_enabled

    function act(position, secondary) { focus_model.act(position, secondary) }
    function rows_of(model) {
        if (!model) return 0
        if (model.count !== undefined) return model.count
        return model.length !== undefined ? model.length : 0
    }
    // The scroll offset that brings the band [top, top + height) into a view of `view` over a
    // content `content` high: the band's top at the top when it starts above, its bottom at the
    // bottom when it ends below, never past the content's end nor above its start.
    function reveal_offset(offset, view, content, top, height) {
        if (top < offset) return Math.max(0, top)
        if (top + height > offset + view) {
            const bottom = top + height - view
            return Math.max(0, isNaN(bottom) ? content - view : Math.min(content - view, bottom))
        }
        return offset
    }
    function request_chooser_band(top, height) {
        chooser_scroll_y = top
        chooser_scroll_height = height
        ++chooser_scroll_request
    }
    function request_editor_band(top, height) {
        editor_scroll_y = top
        editor_scroll_height = height
        ++editor_scroll_request
    }
    function request_panel_band(top, height) {
        panel_scroll_y = top
        panel_scroll_height = height
        ++panel_scroll_request
    }

    // Opening starts over: the focus on "No profile", no row's second button, the application's
    // texts in the fields and the JSON editor closed. (The panel puts its columns back at the
    // top.)
    ChangeTracker {
        watch: controls.sheet_open
        onChange: value => {
            if (!value) return
            controls.focus_index = 0
            controls.row_action_focused = false
            controls.profile_name_text = controls.profile_name
            controls.profile_json_text = controls.profile_json
            controls.json_mode = false
        }
    }

    Conditional {
        id: panel
        objectName: controls.desktop_mode ? "ControlsPanelA" : "ControlsPanelB"
        width: controls.content_area.width
        height: controls.content_area.height
        condition: true
        sourceComponent: controls.desktop_mode ? panel_a : panel_b
    }
    // qmllint disable unqualified
    Component {
        id: panel_a
        ControlsPanelA { page: controls }
    }
    Component {
        id: panel_b
        ControlsPanelB { page: controls }
    }
    // qmllint enable unqualified
}
