import QtQuick
import Korvo.Launcher

// The controls sheet of the options view: twice as wide as the others on a desktop, for its two
// columns. The shell's keys move `focus_index` over one numbering of everything focusable and
// confirm through controls_page_activate; the pointer acts through the same positions, so a
// click and a key always do the same thing.
OptionSheet {
    id: controls
    sheet_title: "Controls"
    panel_width: Math.min(desktop_mode ? 880 : Theme.sheet_width, sheet_width)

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
    // The application's texts of the open profile; the fields edit copies of them, which a new
    // text from the application replaces.
    property string profile_name: ""
    property string profile_json: ""
    property string profile_name_text: profile_name
    property string profile_json_text: profile_json
    onProfile_nameChanged: profile_name_text = profile_name
    onProfile_jsonChanged: profile_json_text = profile_json

    // Held here, not in the editor, so it outlives the editor's re-creation on every reload.
    property bool json_mode: false
    // On a focused binding row, its second button ("Remove") has the focus.
    property bool row_action_focused: false
    property int focus_index: 0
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

    readonly property int profile_count: rows_of(profile_options)
    readonly property int editor_list_rows: rows_of(binding_rows) + rows_of(action_set_rows) + rows_of(controller_rows)
    readonly property int editor_focus_start: profile_count + 5
    readonly property int editor_focus_count: editor_available ? editor_list_rows + 6 + (json_mode ? 2 : 0) : 0
    readonly property int focus_count: editor_focus_count + editor_focus_start
    readonly property int focused_element: focus_index - editor_focus_start
    // The JSON editor's import and copy buttons, the last two positions, side by side.
    readonly property bool trailing_pair_enabled: editor_available && json_mode

    readonly property var starting_points: ["native_gamepad", "touch_dual_stick", "keyboard_mouse", "blank"]

    function rows_of(model) {
        if (!model) return 0
        if (model.count !== undefined) return model.count
        return model.length !== undefined ? model.length : 0
    }
    // A row as it is now, or null when the model has no such row.
    function row_at(model, i) {
        if (i < 0 || i >= rows_of(model)) return null
        if (model.row_values) return model.row_values(i)
        return model.get ? model.get(i) : model[i]
    }

    // The action at a focus position; `secondary` picks a binding row's second button. A row
    // that is gone by the time it is confirmed, or has no id, does nothing: an empty id could
    // only be refused.
    function act(position, secondary) {
        const p = profile_count
        if (position === 0) return SheetCalls.clear_app_input_profile()
        if (position >= 1 && position <= p) {
            const option = row_at(profile_options, position - 1)
            if (option && option.id) SheetCalls.assign_input_profile(option.id)
            return
        }
        if (position > p && position <= p + 4) return SheetCalls.create_profile_from_template(starting_points[position - p - 1])
        if (!editor_available || position < editor_focus_start) return
        const d = position - editor_focus_start
        const a = rows_of(binding_rows), s = rows_of(action_set_rows), k = rows_of(controller_rows)
        if (d === 0) return SheetCalls.controls_edit_a(profile_name_text)
        if (d === 1) return SheetCalls.controls_edit_g()
        if (d === 2) return SheetCalls.controls_edit_h()
        if (d === 3) {
            if (s >= 2) SheetCalls.controls_edit_f()
            return
        }
        if (d === 4) return SheetCalls.open_controls_editor()
        if (d < 5 + a) {
            const binding = row_at(binding_rows, d - 5)
            if (!binding || !binding.id) return
            if (!secondary) SheetCalls.controls_edit_d(binding.id)
            else if (binding.secondary_label !== "") SheetCalls.controls_edit_b(binding.id)
            return
        }
        if (d < 5 + a + s) {
            const set = row_at(action_set_rows, d - 5 - a)
            if (set && set.id) SheetCalls.controls_edit_e(set.id)
            return
        }
        if (d < 5 + a + s + k) {
            const controller = row_at(controller_rows, d - 5 - a - s)
            if (controller && controller.id) SheetCalls.controls_edit_c(controller.id)
            return
        }
        const j = d - 5 - a - s - k
        if (j === 0) json_mode = !json_mode
        else if (json_mode && j === 1 && profile_json_text !== "") SheetCalls.import_input_profile(profile_json_text)
        else if (json_mode && j === 2 && profile_json_text !== "") LauncherWindow.copy_profile_json()
    }
    function controls_page_activate() { act(focus_index, row_action_focused) }
    // The focused binding row's index, or -1.
    function controls_page_index_five_back() {
        const d = focus_index - editor_focus_start
        if (d < 5 || d >= rows_of(binding_rows) + 5) return -1
        return Math.max(-2147483648, Math.min(2147483647, d - 5))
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

    // Opening starts over: the focus on "No profile", no row's second button. (The panel puts
    // its columns back at the top.)
    ChangeTracker {
        watch: controls.sheet_open
        onChange: value => {
            if (!value) return
            controls.focus_index = 0
            controls.row_action_focused = false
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
    Component {
        id: panel_a
        ControlsPanelA { page: controls }
    }
    Component {
        id: panel_b
        ControlsPanelB { page: controls }
    }
}
