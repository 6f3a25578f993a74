import QtQuick
import QtTest
import Korvo.Launcher
import KorvoTest

Rectangle {
    id: stage
    width: 1280
    height: 800
    color: "black"

    Component {
        id: page_component
        ControlsPage {
            sheet_width: stage.width
            sheet_height: stage.height
            desktop_mode: true
        }
    }
    Component {
        id: model_component
        ListModel {}
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    LauncherTestCase {
        name: "ControlsPage"

        function part(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }
        function rows(list) {
            const model = createTemporaryObject(model_component, stage)
            for (const row of list)
                model.append(row)
            return model
        }
        function list_row(id, primary, secondary) {
            return { id: id, primary_label: primary, secondary_label: secondary, detail: "d " + id, title: "T " + id, active: false }
        }
        // Three profiles, two bindings (the second without a "Remove"), one action set, one controller.
        function loaded(extra) {
            const properties = {
                profile_options: rows([
                    { id: "p1", name: "One", detail: "a", assigned: false },
                    { id: "p2", name: "Two", detail: "", assigned: true },
                    { id: "p3", name: "Three", detail: "c", assigned: false }]),
                editor_available: true,
                binding_rows: rows([list_row("b1", "Activator", "Remove"), list_row("b2", "Activator", "")]),
                action_set_rows: rows([list_row("s1", "Activate", "")]),
                controller_rows: rows([list_row("{\"Persistent\":\"pad\"}", "Player 1", "")]),
                profile_name: "Mine",
                profile_json: "{}"
            }
            // Rows given as lists become models here: a data function's objects do not outlive it.
            // The JSON editor is opened once the sheet is, which starts with it closed.
            for (const key in extra)
                if (key !== "json_mode")
                    properties[key] = Array.isArray(extra[key]) ? rows(extra[key]) : extra[key]
            const page = createTemporaryObject(page_component, stage, properties)
            page.sheet_open = true
            tryCompare(part(page, "panel"), "x", stage.width - part(page, "panel").width)
            if (extra && extra.json_mode) {
                page.json_mode = true
                waitForRendering(page)
            }
            return page
        }
        // The root callbacks called from here on.
        function requests(page) {
            RootCalls.clear()
            return RootCalls
        }

        function test_focus_numbering_and_counts_data() {
            return [
                { tag: "nothing loaded", extra: { profile_options: null, editor_available: false, binding_rows: null,
                                                  action_set_rows: null, controller_rows: null }, start: 5, count: 0 },
                { tag: "no editor", extra: { editor_available: false }, start: 8, count: 0 },
                { tag: "JSON closed", extra: {}, start: 8, count: 10 },
                { tag: "JSON open", extra: { json_mode: true }, start: 8, count: 12 },
            ]
        }
        function test_focus_numbering_and_counts(data) {
            const page = loaded(data.extra)
            compare(page.editor_focus_start, data.start)
            compare(page.editor_focus_count, data.count)
            compare(page.focus_count, data.start + data.count)
            compare(page.trailing_pair_enabled, data.count === 12)
        }

        // Every position of the numbering, confirmed from the keys, with what it asks of the shell.
        function test_activation_data() {
            return [
                { tag: "no profile", at: 0, want: ["clear_app_input_profile", [""]] },
                { tag: "first profile", at: 1, want: ["assign_input_profile", ["", "p1"]] },
                { tag: "last profile", at: 3, want: ["assign_input_profile", ["", "p3"]] },
                { tag: "native pad", at: 4, want: ["create_profile_from_template", ["", "native_gamepad"]] },
                { tag: "dual stick", at: 5, want: ["create_profile_from_template", ["", "touch_dual_stick"]] },
                { tag: "keyboard", at: 6, want: ["create_profile_from_template", ["", "keyboard_mouse"]] },
                { tag: "blank", at: 7, want: ["create_profile_from_template", ["", "blank"]] },
                { tag: "rename", at: 8, want: ["controls_edit_a", ["", "Mine"]] },
                { tag: "gamepads tile", at: 9, want: ["controls_edit_g", [""]] },
                { tag: "touch tile", at: 10, want: ["controls_edit_h", [""]] },
                { tag: "one action set: tile off", at: 11, want: null },
                { tag: "two action sets: tile on", at: 11, want: ["controls_edit_f", [""]],
                  extra: { action_set_rows: [list_row("s1", "", ""), list_row("s2", "", "")] } },
                { tag: "listen", at: 12, want: ["open_controls_editor", [""]] },
                { tag: "binding primary", at: 13, want: ["controls_edit_d", ["", "b1"]] },
                { tag: "binding remove", at: 13, secondary: true, want: ["controls_edit_b", ["", "b1"]] },
                { tag: "binding without remove", at: 14, secondary: true, want: null },
                { tag: "action set row", at: 15, want: ["controls_edit_e", ["", "s1"]] },
                { tag: "controller row", at: 16, want: ["controls_edit_c", ["", "{\"Persistent\":\"pad\"}"]] },
                { tag: "import", at: 18, json: true, want: ["import_input_profile", ["", "{}"]] },
                { tag: "copy", at: 19, json: true, want: ["copy_profile_json", []] },
                { tag: "import of an empty text", at: 18, json: true, want: null, extra: { profile_json: "" } },
                { tag: "copy of an empty text", at: 19, json: true, want: null, extra: { profile_json: "" } },
                { tag: "blank text counts", at: 18, json: true, want: ["import_input_profile", ["", "  "]], extra: { profile_json: "  " } },
                { tag: "past the end", at: 20, json: true, want: null },
                { tag: "editor closed", at: 8, want: null, extra: { editor_available: false } },
            ]
        }
        function test_activation(data) {
            const page = loaded(data.extra || {})
            page.json_mode = !!data.json
            const spy = requests(page)
            page.focus_index = data.at
            page.row_action_focused = !!data.secondary
            page.focus_model.activate()
            if (data.want === null) {
                compare(spy.count, 0)
                return
            }
            compare(spy.count, 1)
            compare(spy.calls[0][0], data.want[0])
            compare(spy.calls[0][1], data.want[1])
        }

        function test_json_switch_and_rows_without_an_id() {
            const page = loaded({ profile_options: [{ id: "", name: "Lost", detail: "", assigned: false }],
                                  binding_rows: [list_row("", "Activator", "Remove")] })
            const spy = requests(page)
            page.focus_index = 14
            page.focus_model.activate()
            verify(page.json_mode)
            compare(page.focus_count, 17)
            page.focus_model.activate()
            verify(!page.json_mode)
            // A profile without an id goes to the handler, which tells the user it is not one.
            page.focus_index = 1
            page.focus_model.activate()
            compare(spy.count, 1)
            compare(spy.calls[0][0], "assign_input_profile")
            compare(spy.calls[0][1], ["", ""])
            // A binding without an id asks nothing.
            page.focus_index = page.editor_focus_start + 5
            page.focus_model.activate()
            page.row_action_focused = true
            page.focus_model.activate()
            compare(spy.count, 1)
        }

        function test_focused_binding_row_data() {
            return [
                { tag: "chooser", at: 2, want: -1 }, { tag: "name", at: 8, want: -1 },
                { tag: "listen", at: 12, want: -1 }, { tag: "first binding", at: 13, want: 0 },
                { tag: "second binding", at: 14, want: 1 }, { tag: "action set", at: 15, want: -1 },
            ]
        }
        function test_focused_binding_row(data) {
            const page = loaded({})
            page.focus_index = data.at
            compare(page.focus_model.focused_binding, data.want)
        }

        function test_reveal_offset_data() {
            // A view 100 high over 500 of content, at offset 200.
            return [
                { tag: "visible", top: 220, height: 50, want: 200 },
                { tag: "above", top: 150, height: 20, want: 150 },
                { tag: "below", top: 320, height: 30, want: 250 },
                { tag: "taller than the view", top: 250, height: 300, want: 400 },
                { tag: "past the content", top: 480, height: 60, want: 400 },
                { tag: "above the top", top: -10, height: 20, want: 0 },
            ]
        }
        function test_reveal_offset(data) {
            const page = createTemporaryObject(page_component, stage)
            compare(page.reveal_offset(200, 100, 500, data.top, data.height), data.want)
        }

        // In a short window the focus moving down the editor scrolls its column, only when a
        // row gains the focus; opening again starts from the top with the focus on "No profile".
        function test_reveal_on_focus_and_reset_on_opening() {
            // Room for the controller row and the action-set row above it, not for the whole editor.
            stage.height = 400
            const page = loaded({})
            const column = part(page, "editor_column")
            const chooser_column = part(page, "chooser_column")
            compare(column.contentY, 0)
            page.focus_index = 16
            tryVerify(() => column.contentY > 0)
            const controller = part(part(page, "controller_rows"), "primary").parent
            const at = controller.mapToItem(column.contentItem, 0, 0)
            tryCompare(column, "contentY", Math.min(column.contentHeight - column.height, at.y + controller.height - column.height))
            compare(chooser_column.contentY, 0)
            // Going back up to a row wholly in view leaves the column where it is: once its request
            // is counted, the column's tracker has served it in the same pass, and no motion moves it.
            tryVerify(() => !column.scrolling)
            const before = column.contentY
            const row = part(page, "action_set_rows").children[0]
            const top = row.mapToItem(column.contentItem, 0, 0).y
            verify(top >= before && top + row.height <= before + column.height, "the row is wholly in view")
            const requests = page.editor_scroll_request
            const moves = createTemporaryObject(spy_component, stage, { target: column, signalName: "contentYChanged" })
            page.focus_index = 15
            tryCompare(page, "editor_scroll_request", requests + 1)
            tryVerify(() => !column.scrolling)
            compare(moves.count, 0)
            compare(column.contentY, before)
            page.row_action_focused = true
            page.sheet_open = false
            tryCompare(part(page, "scrim"), "opacity", 0)
            page.sheet_open = true
            tryCompare(page, "focus_index", 0)
            verify(!page.row_action_focused)
            tryCompare(column, "contentY", 0)
            stage.height = 800
        }

        // Each focusable element asks for its own band once, when it gains the focus, of the column
        // that holds it: the chooser's and the editor's columns on a desktop, the one column
        // otherwise. `band` names the element whose band it is; `height` where the band's height is
        // the element's fixed one rather than its own.
        function test_scroll_requests_data() {
            const moves = [
                { tag: "back to no profile", from: 1, to: 0, column: "chooser", band: "no_profile" },
                { tag: "a profile", from: 0, to: 1, column: "chooser", band: "profile_0" },
                { tag: "the next profile only", from: 1, to: 2, column: "chooser", band: "profile_1" },
                { tag: "first starting row", from: 3, to: 4, column: "chooser", band: "start_native_gamepad", row: true },
                { tag: "along a starting row", from: 4, to: 5, column: null },
                { tag: "second starting row", from: 5, to: 6, column: "chooser", band: "start_blank", row: true },
                { tag: "name row", from: 7, to: 8, column: "editor", band: "profile_name_row", height: 42 },
                { tag: "tile", from: 8, to: 9, column: "editor", band: "tile_android_gamepads", height: 48 },
                { tag: "last tile", from: 10, to: 11, column: "editor", band: "tile_active_action_set", height: 48 },
                { tag: "listen", from: 11, to: 12, column: "editor", band: "listen_and_place", height: 40 },
                { tag: "first binding", from: 12, to: 13, column: "editor", band: "binding_0" },
                { tag: "second binding", from: 13, to: 14, column: "editor", band: "binding_1" },
                { tag: "action set row", from: 14, to: 15, column: "editor", band: "action_set_0" },
                { tag: "controller row", from: 15, to: 16, column: "editor", band: "controller_0" },
                { tag: "JSON switch", from: 16, to: 17, column: "editor", band: "json_switch", height: 40 },
                { tag: "JSON buttons", from: 17, to: 18, column: "editor", band: "json_import", row: true },
                { tag: "along the JSON buttons", from: 18, to: 19, column: null },
                { tag: "the focus leaving", from: 13, to: 0, column: "chooser", band: "no_profile" },
            ]
            const cases = []
            for (const move of moves) {
                cases.push(Object.assign({}, move, { desktop: true }))
                cases.push(Object.assign({}, move, { tag: move.tag + ", one column", desktop: false }))
            }
            return cases
        }
        function test_scroll_requests(data) {
            const page = loaded({ desktop_mode: data.desktop, json_mode: true })
            page.focus_index = data.from
            wait(0)
            const counts = [page.chooser_scroll_request, page.editor_scroll_request, page.panel_scroll_request]
            page.focus_index = data.to
            wait(0)
            const column = !data.column ? null : data.desktop ? data.column : "panel"
            compare(page.chooser_scroll_request - counts[0], column === "chooser" ? 1 : 0)
            compare(page.editor_scroll_request - counts[1], column === "editor" ? 1 : 0)
            compare(page.panel_scroll_request - counts[2], column === "panel" ? 1 : 0)
            if (!column)
                return
            const lists = { binding: "binding_rows", action_set: "action_set_rows", controller: "controller_rows" }
            const name = data.band.replace(/_\d+$/, "")
            let element = lists[name] ? part(page, lists[name]).children[Number(data.band.slice(name.length + 1))]
                                       : part(page, data.band)
            if (data.row)
                element = element.parent
            const holder = part(page, !data.desktop ? "single_column" : column === "chooser" ? "chooser_column" : "editor_column")
            compare(page[column + "_scroll_y"], element.mapToItem(holder.contentItem, 0, 0).y)
            compare(page[column + "_scroll_height"], data.height || element.height)
            if (data.height)
                compare(element.height, data.height)
        }

        // The key after the one that opens the JSON editor can come before anything has been
        // drawn: its band is still where the editor's buttons will be.
        function test_the_json_buttons_band_in_the_turn_the_editor_opens_data() {
            return [{ tag: "desktop", desktop: true, column: "editor" }, { tag: "one column", desktop: false, column: "panel" }]
        }
        function test_the_json_buttons_band_in_the_turn_the_editor_opens(data) {
            const page = loaded({ desktop_mode: data.desktop })
            page.focus_index = 17
            wait(0)
            page.json_mode = true
            page.focus_index = 18
            wait(0)
            // Where a sheet opened with the JSON editor already open has the buttons.
            const top = page[data.column + "_scroll_y"], height = page[data.column + "_scroll_height"]
            const shown = loaded({ desktop_mode: data.desktop, json_mode: true })
            const row = part(shown, "json_import").parent
            compare(top, row.mapToItem(part(shown, data.desktop ? "editor_column" : "single_column").contentItem, 0, 0).y)
            compare(height, row.height)
        }

        // A request scrolls only the column it was made for; opening the sheet again brings every
        // column back to its top.
        function test_scrolling_columns_data() {
            return [
                { tag: "chooser", desktop: true, at: 7, away: 0, moved: "chooser_column", still: "editor_column" },
                { tag: "editor", desktop: true, at: 16, away: 8, moved: "editor_column", still: "chooser_column" },
                { tag: "one column", desktop: false, at: 7, away: 0, moved: "single_column" },
            ]
        }
        function test_scrolling_columns(data) {
            stage.height = 260
            const page = loaded({ desktop_mode: data.desktop })
            const moved = part(page, data.moved)
            page.focus_index = data.at
            tryVerify(() => moved.contentY > 0 && !moved.scrolling)
            if (data.still)
                compare(part(page, data.still).contentY, 0)
            // Moved back by hand, the same band asked for again is scrolled to again.
            const shown = moved.contentY
            moved.contentY = 0
            page.focus_index = data.away
            wait(0)
            compare(moved.contentY, 0)
            page.focus_index = data.at
            tryCompare(moved, "contentY", shown)
            page.sheet_open = false
            tryCompare(part(page, "scrim"), "opacity", 0)
            page.sheet_open = true
            tryCompare(moved, "contentY", 0)
            stage.height = 800
        }

        // The columns share the sheet's width as the layout's limits give it: the chooser's column
        // exactly 310 and the divider 1 on a desktop, the editor's column the rest, but the editor
        // never narrower than its widest button: a narrower column scrolls sideways.
        function test_column_widths_data() {
            return [
                { tag: "desktop", desktop: true, width: 1280, chooser: 310, editor: 569, sideways: false },
                { tag: "narrow window", desktop: true, width: 520, chooser: 310, editor: 161, sideways: true },
                { tag: "one column", desktop: false, width: 1280, single: 440, sideways: false },
                { tag: "one column, narrow window", desktop: false, width: 300, single: 252, sideways: true },
            ]
        }
        function test_column_widths(data) {
            stage.width = data.width
            const page = loaded({ desktop_mode: data.desktop })
            const listen = part(page, "listen_and_place")
            if (data.desktop) {
                const chooser = part(page, "chooser_column"), editor = part(page, "editor_column")
                compare(chooser.width, data.chooser)
                compare(editor.x, 311)
                compare(editor.width, data.editor)
                compare(editor.contentWidth > editor.width, data.sideways)
            } else {
                const single = part(page, "single_column")
                compare(single.width, data.single)
                compare(single.contentWidth > single.width, data.sideways)
            }
            verify(listen.width >= part(listen, "label").implicitWidth)
            stage.width = 1280
        }

        // Rows are never under 72; captions, notes and rows sit exactly 8 apart, an empty list
        // opening no second gap; a tile's value is cut short before its title is.
        function test_editor_column() {
            const page = loaded({ action_rows: [], controller_rows: [],
                                  active_action_set_summary: "A very long action set name ".repeat(12) })
            const first = part(page, "binding_rows").children[0]
            compare(first.height, 72)
            const note = part(page, "no_actions")
            const caption = part(page, "action_rows")
            const above = note.parent.children[Array.prototype.indexOf.call(note.parent.children, caption) - 1]
            compare(note.y - (above.y + above.height), 8)
            const tile = part(page, "tile_active_action_set")
            const value = part(tile, "value")
            verify(value.width < value.implicitWidth)
            compare(value.mapToItem(tile, 0, 0).x + value.width, tile.width - 8)
            verify(value.truncated)
        }

        // A click on a card or a starting point asks what its position's key would.
        function test_chooser_clicks_data() {
            return [
                { tag: "no profile", name: "no_profile", want: ["clear_app_input_profile", [""]] },
                { tag: "profile", name: "profile_1", want: ["assign_input_profile", ["", "p2"]] },
                { tag: "starting point", name: "start_blank", want: ["create_profile_from_template", ["", "blank"]] },
            ]
        }
        function test_chooser_clicks(data) {
            const page = loaded({})
            const spy = requests(page)
            mouseClick(part(page, data.name))
            compare(spy.count, 1)
            compare(spy.calls[0][0], data.want[0])
            compare(spy.calls[0][1], data.want[1])
        }

        function test_notes_and_placeholder_data() {
            return [
                { tag: "no profile open", extra: { editor_available: false }, placeholder: true },
                { tag: "empty lists", extra: { binding_rows: [], controller_rows: null }, placeholder: false,
                  notes: { no_bindings: true, no_actions: true, no_controllers: true, default_calibration: true } },
                { tag: "full lists", placeholder: false,
                  extra: { action_rows: [list_row("a", "", "")], calibration_rows: [list_row("c", "", "")] },
                  notes: { no_bindings: false, no_actions: false, no_controllers: false, default_calibration: false } },
            ]
        }
        function test_notes_and_placeholder(data) {
            const page = loaded(data.extra)
            compare(part(page, "placeholder").visible, data.placeholder)
            compare(part(page, "editor").item !== null, !data.placeholder)
            for (const note in data.notes || {})
                compare(part(page, note).visible, data.notes[note], note)
        }

        function test_status_line_and_outside_texts_stay_plain() {
            const page = loaded({ editor_message: "<b>Saved</b>", profile_name: "<i>x</i>" })
            const status = part(page, "status")
            verify(status.visible)
            compare(status.textFormat, Text.PlainText)
            compare(part(page, "profile_name").text, "<i>x</i>")
            page.editor_message = ""
            verify(!status.visible)
        }

        // A page that did not load has no editor, and its status line says why under the hint.
        function test_status_line_without_a_profile() {
            const page = loaded({ editor_available: false, editor_message: "Load controller inventory failed: gone" })
            const status = part(page, "idle_status")
            verify(status.visible)
            compare(status.text, "Load controller inventory failed: gone")
            compare(status.textFormat, Text.PlainText)
            verify(status.y > part(page, "placeholder").y)
            page.editor_message = ""
            verify(!status.visible)
        }

        // The buttons of a row: 82 and 64 wide, the second's tint stronger while it has the focus.
        function test_row_buttons() {
            const page = loaded({})
            const list = part(page, "binding_rows")
            const first = list.children[0], second = list.children[1]
            compare(part(first, "primary").width, 82)
            compare(part(first, "secondary").width, 64)
            verify(part(first, "secondary").visible)
            verify(!part(second, "secondary").visible)
            compare(part(second, "primary").x + 82, second.width - 8)
            compare(part(first, "primary").x + 82 + 8 + 64, first.width - 8)
            page.focus_index = 13
            const weak = part(first, "secondary").color.a
            page.row_action_focused = true
            verify(part(first, "secondary").color.a > weak)
            verify(part(first, "primary").color.a < 0.2)
        }

        function test_no_profile_is_chosen_only_by_its_exact_label_data() {
            return [
                { tag: "exact", label: "No profile", chosen: true },
                { tag: "another case", label: "no profile", chosen: false },
                { tag: "a profile", label: "One", chosen: false },
            ]
        }
        function test_no_profile_is_chosen_only_by_its_exact_label(data) {
            const page = loaded({ assigned_profile_label: data.label })
            compare(part(page, "no_profile").chosen, data.chosen)
            compare(part(part(page, "no_profile"), "mark").icon, data.chosen ? "check_circle" : "radio_button_unchecked")
        }

        function test_sheet_width_data() {
            return [
                { tag: "desktop", desktop: true, width: 1280, want: 880 },
                { tag: "narrow window", desktop: true, width: 700, want: 652 },
                { tag: "gamepad", desktop: false, width: 1280, want: 440 },
            ]
        }
        function test_sheet_width(data) {
            stage.width = data.width
            const page = createTemporaryObject(page_component, stage, { desktop_mode: data.desktop })
            page.sheet_open = true
            tryCompare(part(page, "panel"), "x", data.width - data.want)
            compare(part(page, "panel").width, data.want)
            verify(findChild(page, data.desktop ? "chooser_column" : "single_column"))
            stage.width = 1280
        }

        // Each pair of starting points halves its row, whatever their labels' widths.
        function test_the_starting_points_halve_their_rows() {
            const page = loaded({})
            for (const [a, b] of [["start_native_gamepad", "start_touch_dual_stick"], ["start_keyboard_mouse", "start_blank"]]) {
                const left = part(page, a), right = part(page, b)
                verify(part(left, "label").implicitWidth !== part(right, "label").implicitWidth, a)
                const half = (left.parent.parent.width - 8) / 2
                fuzzyCompare(left.width, half, 1e-6)
                fuzzyCompare(right.width, half, 1e-6)
                compare(right.x, left.x + left.width + 8)
            }
        }

        // Both inputs draw a selection in the scheme's background on the selection blue, at their
        // exact sizes; the JSON field breaks its lines between words.
        function test_the_inputs_select_alike_and_the_json_wraps_between_words() {
            const page = loaded({ json_mode: true })
            const field = part(page, "json_text")
            for (const [input, size] of [[part(page, "profile_name"), 13], [field, 10.5]]) {
                compare(input.selectedTextColor, ColourScheme.scheme_background, input.objectName)
                compare(input.selectionColor, Qt.color("#0078d4"), input.objectName)
                fuzzyCompare(drawn_text_size(input), size, 1e-6)
            }
            let text = "{"
            while (text.length < 2000)
                text += " \"binding\": \"keyboard mouse gamepad touch\","
            field.text = text
            verify(field.lineCount > 3)
            const line_height = field.contentHeight / field.lineCount
            for (let line = 1; line < field.lineCount; ++line) {
                const at = field.positionAt(1, (line + 0.5) * line_height)
                verify(at > 0 && field.text[at - 1] === " ", "line " + line + " starts at " + at)
            }
        }

        // "Rename" is read out as the text it is, like the editor's other labels.
        function test_rename_is_a_text_to_assistive_technology() {
            const label = part(loaded({}), "rename").children[0]
            compare(label.Accessible.role, Accessible.StaticText)
            compare(label.Accessible.name, "Rename")
        }

        // One sheet serves app after app: each opening starts from the application's texts, however
        // they were edited and whether or not the application's have changed, with the JSON editor
        // closed.
        function test_each_opening_starts_from_the_applications_texts() {
            const page = loaded({ json_mode: true })
            // What typing into the two fields writes.
            page.profile_name_text = "Mine typed"
            page.profile_json_text = "{ typed }"
            compare(part(page, "profile_name").text, "Mine typed")
            compare(part(page, "json_text").text, "{ typed }")
            page.sheet_open = false
            tryCompare(part(page, "scrim"), "opacity", 0)
            page.sheet_open = true
            tryCompare(page, "profile_name_text", "Mine")
            compare(page.profile_json_text, "{}")
            verify(!page.json_mode)
            compare(part(page, "profile_name").text, "Mine")
        }

        // Return and Enter break no line in the JSON field; what is typed still arrives.
        function test_return_in_the_json_field_breaks_no_line() {
            const page = loaded({ json_mode: true })
            const field = part(page, "json_text")
            field.text = "{}"
            field.forceActiveFocus()
            field.cursorPosition = 1
            for (const key of [Qt.Key_Return, Qt.Key_Enter])
                keyClick(key)
            keyClick("a")
            compare(field.text, "{a}")
            compare(page.profile_json_text, "{a}")
        }

        // A pasted profile far beyond a line input's cap reaches the import whole, line breaks and all.
        function test_a_long_json_text_is_imported_whole() {
            const page = loaded({ json_mode: true })
            const spy = requests(page)
            const field = part(page, "json_text")
            let text = "{\n"
            while (text.length < 40000)
                text += "  \"key\": \"value value value value value\",\n"
            text += "}"
            field.text = ""
            field.insert(0, text)
            compare(page.profile_json_text.length, text.length)
            // The focus on the button brings it into view, where the pointer can press it.
            page.focus_index = page.editor_focus_start + 5 + 4 + 1
            const column = part(page, "editor_column")
            tryVerify(() => column.contentY > 0 && !column.scrolling)
            mouseClick(part(page, "json_import"))
            compare(spy.count, 1)
            compare(spy.calls[0][0], "import_input_profile")
            compare(spy.calls[0][1][1], text)
        }
    }
}
