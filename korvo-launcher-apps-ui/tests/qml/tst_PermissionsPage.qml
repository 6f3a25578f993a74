import QtQuick
import QtTest
import Korvo.Launcher
import KorvoTest

Rectangle {
    id: stage
    width: 1280
    height: 800
    color: "black"

    // Rows as the application publishes them: sorted, so `index` is not the row's position.
    ListModel {
        id: runtime
        ListElement { name: "CAMERA"; state: "Granted"; index: 5 }
        ListElement { name: "RECORD_AUDIO"; state: "Denied"; index: 0 }
        ListElement { name: "READ_CONTACTS"; state: "Undecided"; index: 3 }
    }
    ListModel {
        id: special
        ListElement { mode: "Allow"; label: "Clipboard" }
        ListElement { mode: "Ask"; label: "SYSTEM_ALERT_WINDOW" }
        ListElement { mode: "Deny"; label: "Usage stats" }
    }
    ListModel { id: empty }
    ListModel { id: many }

    Component {
        id: page_component
        PermissionsPage {
            sheet_width: stage.width
            sheet_height: stage.height
        }
    }
    Component {
        id: list_component
        PermissionList {
            width: 440
            height: 500
        }
    }
    Component {
        id: selector_component
        PermissionChoiceSelector {}
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    LauncherTestCase {
        name: "PermissionsPage"

        function part(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }
        function opened(properties) {
            const page = createTemporaryObject(page_component, stage, properties)
            page.sheet_open = true
            tryCompare(part(page, "panel"), "x", 840)
            return page
        }
        // The root callbacks called from here on.
        function requests(page) {
            RootCalls.clear()
            return RootCalls
        }
        function shown_list(page) {
            for (const name of ["runtime_list", "special_list"]) {
                const loader = part(page, name)
                if (loader.item) return loader.item
            }
            return null
        }
        function rows_of(list) {
            const column = part(list, "rows")
            const found = []
            for (let i = 0; i < column.children.length; ++i)
                if (column.children[i].item) found.push(column.children[i].item)
            return found
        }
        function click_segment(row, position) {
            const segment = part(part(row, "layout"), "segment" + position)
            mouseClick(segment)
        }

        function test_tab_and_model_pick_one_list_or_empty_state_data() {
            return [
                { tag: "tab 0 with rows", tab: 0, runtime: runtime, special: special, shown: "runtime_list", lit: 0 },
                { tag: "tab 2 is the first tab", tab: 2, runtime: runtime, special: special, shown: "runtime_list", lit: 0 },
                { tag: "tab 0 empty", tab: 0, runtime: empty, special: special, shown: "no_matching", lit: 0 },
                { tag: "tab 0 no model", tab: 0, runtime: null, special: special, shown: "no_matching", lit: 0 },
                { tag: "tab 1 with rows", tab: 1, runtime: empty, special: special, shown: "special_list", lit: 1 },
                { tag: "tab 1 empty", tab: 1, runtime: runtime, special: empty, shown: "no_special", lit: 1 },
            ]
        }
        function test_tab_and_model_pick_one_list_or_empty_state(data) {
            const page = opened({ selected_tab: data.tab, permission_rows: data.runtime, special_permission_rows: data.special })
            for (const name of ["no_matching", "runtime_list", "no_special", "special_list"])
                compare(part(page, name).active, name === data.shown, name)
            compare(part(page, "tab0").chosen, data.lit === 0)
            compare(part(page, "tab1").chosen, data.lit === 1)
            compare(part(part(page, "tab" + data.lit), "label").color, Qt.color("#dde1e8"))
            compare(part(part(page, "tab" + (1 - data.lit)), "label").color, Qt.color("#7e8492"))
            if (data.shown === "no_matching" || data.shown === "no_special") {
                const message = part(part(page, data.shown).item, "message")
                compare(message.text, data.shown === "no_matching" ? "No matching permissions" : "No special permissions")
            }
        }

        function test_tabs_ask_and_do_not_switch_themselves() {
            const page = opened({ permission_rows: runtime, special_permission_rows: special })
            const spy = requests(page)
            mouseClick(part(page, "tab1"))
            compare(spy.count, 1)
            compare(spy.calls[0][0], "select_permissions_tab")
            compare(spy.calls[0][1], [1])
            verify(part(page, "runtime_list").active)
            // The application's answer switches the tab and drops the other list with its rows.
            const list = shown_list(page)
            page.selected_tab = 1
            verify(!part(page, "runtime_list").active)
            verify(shown_list(page) !== list)
            mouseClick(part(page, "tab0"))
            compare(spy.calls[1][1], [0])
            for (const tab of ["tab0", "tab1"])
                compare(part(part(page, tab), "touch").cursorShape, Qt.PointingHandCursor, tab)
        }

        function test_rows_stack_every_66_pixels_and_scroll_past_the_cell() {
            many.clear()
            for (let i = 0; i < 10; ++i) many.append({ name: "P" + i, state: "Undecided", index: i })
            const list = createTemporaryObject(list_component, stage, { model: many })
            compare(list.implicitHeight, 16 + 66 * 10)
            const rows = rows_of(list)
            compare(rows.length, 10)
            for (let i = 0; i < rows.length; ++i) {
                const at = rows[i].mapToItem(list.contentItem, 0, 0)
                compare(Qt.rect(at.x, at.y, rows[i].width, rows[i].height), Qt.rect(18, 4 + 66 * i, 404, 66), "row " + i)
            }
            compare(list.contentHeight - list.height, 176)
            // The title box and the selector: 4 px inside each edge, the selector 16 below the top.
            const layout = part(rows[0], "layout")
            compare(part(layout, "title").x, 4)
            compare(part(layout, "title").width, 404 - 222)
            compare(part(layout, "selector_column").x, 404 - 206)
            compare(layout.selector.mapToItem(rows[0], 0, 0).y, 16)
            compare(layout.selector.width, 202)
            compare(layout.selector.height, 40)

            const few = createTemporaryObject(list_component, stage, { model: runtime })
            compare(few.implicitHeight, 16 + 66 * 3)
            compare(few.contentHeight, 500)
        }

        function test_selector_lights_by_whole_value_data() {
            return [
                { tag: "runtime empty", special: false, value: "", lit: 0 },
                { tag: "runtime Undecided", special: false, value: "Undecided", lit: 0 },
                { tag: "runtime Granted", special: false, value: "Granted", lit: 1 },
                { tag: "runtime Denied", special: false, value: "Denied", lit: 2 },
                { tag: "runtime denied in lower case", special: false, value: "denied", lit: 0 },
                { tag: "special Allow", special: true, value: "Allow", lit: 0 },
                { tag: "special allow in lower case", special: true, value: "allow", lit: 2 },
                { tag: "special Deny", special: true, value: "Deny", lit: 1 },
                { tag: "special empty", special: true, value: "", lit: 2 },
            ]
        }
        function test_selector_lights_by_whole_value(data) {
            const model = data.special ? special : runtime
            const list = createTemporaryObject(list_component, stage, { model: model, special: data.special })
            const row = rows_of(list)[0]
            model.setProperty(0, data.special ? "mode" : "state", data.value)
            const selector = part(row, "layout").selector
            compare(selector.selected_index, data.lit)
            const tones = data.special ? ["green", "red", "neutral"] : ["neutral", "green", "red"]
            const backgrounds = { green: ColourRules.with_alpha("#5fd08a", 0.18), red: ColourRules.with_alpha("#e0726d", 0.18),
                                  neutral: ColourRules.rgba("#FFFFFF16") }
            const labels = { green: Theme.success_color, red: Theme.danger_color, neutral: Qt.color("#d4d8e0") }
            for (let i = 0; i < 3; ++i) {
                const segment = part(selector, "segment" + i)
                const label = part(segment, "label")
                if (i === data.lit) {
                    tryCompare(segment, "color", backgrounds[tones[i]])
                    compare(label.color, labels[tones[i]])
                } else {
                    tryCompare(segment, "color", Qt.color("transparent"))
                    compare(label.color, Qt.color("#6b7280"))
                }
            }
            model.setProperty(0, data.special ? "mode" : "state", data.special ? "Allow" : "Granted")
        }

        function test_segments_share_what_the_labels_leave_data() {
            return [{ tag: "scale 1", scale: 1 }, { tag: "scale 2", scale: 2 }]
        }
        function test_segments_share_what_the_labels_leave(data) {
            Theme.ui_scale = data.scale
            const selector = createTemporaryObject(selector_component, stage,
                { labels: ["Ask", "Granted", "Denied"], tones: ["neutral", "green", "red"], values: ["Undecided", "Granted", "Denied"] })
            const segments = [0, 1, 2].map(i => part(selector, "segment" + i))
            const labels = segments.map(s => part(s, "label").implicitWidth)
            verify(labels[0] !== labels[1])
            // Never narrower than its label: at twice the scale the labels need more than the frame.
            const spare = Math.max(0, (190 - labels[0] - labels[1] - labels[2]) / 3)
            if (data.scale === 2) compare(spare, 0)
            for (let i = 0; i < 3; ++i) {
                compare(segments[i].width, labels[i] + spare)
                verify(segments[i].width >= labels[i])
                compare(segments[i].height, 34)
                compare(segments[i].y, 3)
            }
            compare(segments[0].x, 3)
            compare(segments[1].x, 3 + segments[0].width + 3)
            if (data.scale === 1) compare(segments[2].x + segments[2].width + 3, 202)
            fuzzyCompare(drawn_text_size(part(segments[0], "label")), 12 * data.scale, 1e-6)
            compare(selector.width, 202)
            compare(selector.height, 40)
        }

        function test_a_click_sends_the_number_of_the_record_shown() {
            const page = opened({ permission_rows: runtime, special_permission_rows: special })
            const spy = requests(page)
            const rows = rows_of(shown_list(page))
            click_segment(rows[0], 1)
            compare(spy.calls[0][0], "set_permission_granted")
            compare(spy.calls[0][1], [5])
            // The lit segment still sends.
            compare(part(rows[0], "layout").selector.selected_index, 1)
            click_segment(rows[0], 1)
            click_segment(rows[2], 0)
            click_segment(rows[1], 2)
            compare(spy.count, 4)
            compare(spy.calls[1][1], [5])
            compare(spy.calls[2][0], "set_permission_ask")
            compare(spy.calls[2][1], [3])
            compare(spy.calls[3][0], "set_permission_denied")
            compare(spy.calls[3][1], [0])
            // The highlight waits for the application.
            compare(part(rows[2], "layout").selector.selected_index, 0)

            page.selected_tab = 1
            const specials = rows_of(shown_list(page))
            click_segment(specials[2], 1)
            click_segment(specials[0], 0)
            click_segment(specials[1], 2)
            compare(spy.calls.slice(4).map(a => [a[0], a[1][0]]),
                    [["set_app_op_deny", 2], ["set_app_op_allow", 0], ["set_app_op_ask", 1]])
        }

        function test_a_republish_keeps_rows_and_offset_and_a_click_follows_the_new_record() {
            many.clear()
            for (let i = 0; i < 12; ++i) many.append({ name: "P" + i, state: "Undecided", index: i })
            const page = opened({ permission_rows: many })
            const list = shown_list(page)
            const before = rows_of(list)
            list.contentY = 120
            // The application republishes: other states, and another permission in the first row.
            many.setProperty(0, "state", "Denied")
            many.set(0, { name: "WRITE_SETTINGS", state: "Granted", index: 9 })
            many.setProperty(3, "state", "Granted")
            compare(shown_list(page), list)
            const after = rows_of(list)
            compare(after.length, before.length)
            for (let i = 0; i < after.length; ++i) verify(after[i] === before[i], "row " + i)
            compare(list.contentY, 120)
            compare(part(part(after[0], "layout"), "title").text, "WRITE_SETTINGS")
            compare(part(after[3], "layout").selector.selected_index, 1)
            const spy = requests(page)
            list.contentY = 0
            click_segment(after[0], 2)
            compare(spy.calls[0][0], "set_permission_denied")
            compare(spy.calls[0][1], [9])
            // Rows gone from the model go from the list; an empty model drops it.
            many.remove(5, 7)
            compare(rows_of(list).length, 5)
            many.clear()
            verify(!part(page, "runtime_list").active)
            verify(part(page, "no_matching").active)
        }

        function test_the_filter_hands_over_its_whole_text() {
            const page = opened({ permission_rows: runtime })
            const spy = requests(page)
            const input = part(page, "filter_input")
            verify(part(page, "placeholder").active)
            compare(part(page, "placeholder").item.text, "Filter permissions")
            // The field keeps its name for screen readers whatever it holds.
            compare(input.Accessible.name, "Filter permissions")
            // Selected text in the scheme's background on the selection blue; 14.5 exactly.
            compare(input.selectedTextColor, ColourScheme.scheme_background)
            compare(input.selectionColor, Qt.color("#0078d4"))
            fuzzyCompare(drawn_text_size(input), 14.5, 1e-6)
            mouseClick(input)
            verify(input.activeFocus)
            keyClick(Qt.Key_C)
            keyClick(Qt.Key_A)
            verify(!part(page, "placeholder").active)
            compare(input.Accessible.name, "Filter permissions")
            compare(spy.calls.map(a => a[1][0]), ["c", "ca"])
            compare(spy.calls[0][0], "app_settings_filter")
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            compare(spy.calls[3][1], [""])
            verify(part(page, "placeholder").active)
            compare(part(page, "search_icon").colour, Qt.color("#7cc2ff"))
            // Escape in the field is Back; closing keeps the text and gives the keyboard back.
            const closes = createTemporaryObject(spy_component, stage, { target: page, signalName: "close_requested" })
            keyClick(Qt.Key_Escape)
            compare(closes.count, 1)
            verify(!input.activeFocus)
            mouseClick(input)
            keyClick(Qt.Key_X)
            page.sheet_open = false
            verify(!input.activeFocus)
            compare(input.text, "x")
        }

        function test_empty_state_wraps_inside_its_insets() {
            const page = opened({ permission_rows: empty })
            const state = part(page, "no_matching").item
            compare(state.width, 440)
            const message = part(state, "message")
            compare(message.width, 440 - 48)
            compare(message.mapToItem(state, 0, 0).x, 24)
            compare(part(state, "icon").icon, "search_off")
        }
    }
}
