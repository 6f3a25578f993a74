import QtQuick
import QtTest
import Korvo.Launcher
import KorvoTest

Item {
    id: stage
    width: 480
    height: 1100

    Component {
        id: page_component
        DeviceIdentityPage { content_width: 404; height: implicitHeight }
    }
    Component {
        id: app_sheet_component
        // A window that leaves the sheet's panel its whole 440.
        AppDeviceIdentityPage { sheet_width: 488; sheet_height: 800 }
    }
    Component {
        id: global_host_component
        GlobalDeviceIdentityHost { width: 420; height: 800 }
    }
    SignalSpy { id: chosen; signalName: "select_identity_profile" }
    SignalSpy { id: suffix; signalName: "set_append_suffix" }
    SignalSpy { id: applied; signalName: "apply_custom_identity" }

    LauncherTestCase {
        name: "DeviceIdentityPage"

        readonly property var ids: ["platform-default", "default", "host", "pixel9", "pixel6", "galaxy-s24",
                                    "redmi-note-13", "oneplus12", "custom"]

        function page(properties) {
            const made = createTemporaryObject(page_component, stage, properties)
            for (const spy of [chosen, suffix, applied]) {
                spy.clear()
                spy.target = made
            }
            settle(made)
            return made
        }
        function settle(made) {
            waitForItemPolished(findChild(made, "column"))
        }
        function row(made, id) { return findChild(made, "row_" + id) }
        function form(made) { return findChild(made, "CustomDeviceProfileForm").item }
        function field(made, name) { return findChild(form(made), name) }
        function type_into(made, name, text) {
            const input = findChild(field(made, name), "input")
            mouseClick(input)
            input.cursorPosition = input.text.length
            for (const c of text) keyClick(c)
        }

        function test_row_titles_and_the_note_follow_the_scope() {
            const global_page = page({})
            compare(ids.map(id => findChild(row(global_page, id), "title").text),
                    ["Platform default", "Ostrane Korvo (built-in)", "This device (real hardware)", "Google Pixel 9",
                     "Google Pixel 6", "Samsung Galaxy S24", "Xiaomi Redmi Note 13", "OnePlus 12", "Custom\u2026"])
            compare(findChild(global_page, "note").text,
                    "Identity reported to all apps without a per-app override. Restart apps after changing.")
            const app_page = page({ app_scope: "com.example.racer" })
            compare(findChild(row(app_page, "platform-default"), "title").text, "Use global profile")
            compare(findChild(app_page, "note").text, "Identity reported to this app. Restart the app after changing.")
            // Rows in their order, 8 apart within a section, the sections 14 apart.
            const y = id => row(app_page, id).mapToItem(app_page, 0, 0).y
            compare(y("default") - y("platform-default"), 60)
            verify(y("pixel9") - y("host") > 60 + 14)
            compare(y("custom") - y("oneplus12"), 60)
        }

        function test_enabling_and_marks_data() {
            return [
                { tag: "default", id: "default", host: true, host_enabled: true, suffix_enabled: false },
                { tag: "platform-default without host", id: "platform-default", host: false, host_enabled: false, suffix_enabled: false },
                { tag: "platform-default with host", id: "platform-default", host: true, host_enabled: true, suffix_enabled: true },
                { tag: "host without host", id: "host", host: false, host_enabled: false, suffix_enabled: true },
                { tag: "unknown id", id: "Pixel9", host: false, host_enabled: false, suffix_enabled: true },
            ]
        }
        function test_enabling_and_marks(data) {
            const made = page({ selected_profile_id: data.id, host_identity_available: data.host })
            compare(row(made, "host").enabled, data.host_enabled)
            compare(row(made, "host").opacity, data.host_enabled ? 1 : 0.4)
            compare(findChild(made, "suffix").enabled, data.suffix_enabled)
            compare(findChild(made, "suffix").opacity, data.suffix_enabled ? 1 : 0.4)
            for (const id of ids) {
                compare(row(made, id).selected, id === data.id, id)
                compare(findChild(row(made, id), "radio").icon, id === data.id ? "check_circle" : "radio_button_unchecked", id)
            }
            // A dimmed row ignores the pointer; the stored "host" still shows as chosen.
            mouseClick(row(made, "host"))
            compare(chosen.count, data.host_enabled ? 1 : 0)
            mouseClick(findChild(made, "suffix"))
            compare(suffix.count, data.suffix_enabled ? 1 : 0)
        }

        function test_a_click_asks_again_and_changes_nothing_itself() {
            const made = page({ selected_profile_id: "pixel6", append_suffix: true })
            mouseClick(row(made, "pixel6"))
            mouseClick(row(made, "pixel6"))
            mouseClick(row(made, "custom"))
            compare(chosen.count, 3)
            compare([chosen.signalArguments[0][0], chosen.signalArguments[1][0], chosen.signalArguments[2][0]],
                    ["pixel6", "pixel6", "custom"])
            compare(made.selected_profile_id, "pixel6")
            compare(form(made), null)
            mouseClick(findChild(made, "suffix"))
            compare(suffix.signalArguments[0][0], false)
            verify(findChild(made, "IdentityPresetCheck").item !== null)
            made.append_suffix = false
            compare(findChild(made, "IdentityPresetCheck").item, null)
        }

        function test_the_form_exists_for_custom_alone_and_starts_fresh() {
            const made = page({ custom_model: "Racer Phone", custom_brand: "Acme" })
            const toggle = findChild(made, "suffix")
            const toggle_y = toggle.y
            compare(form(made), null)
            made.selected_profile_id = "custom"
            settle(made)
            verify(form(made) !== null)
            compare(toggle.y, toggle_y + form(made).height + 14)
            compare(form(made).height, form(made).implicitHeight)
            compare(field(made, "model").text, "Racer Phone")
            type_into(made, "model", " X")
            compare(field(made, "model").text, "Racer Phone X")
            // After the first edit the field keeps what was typed; the others still follow.
            made.custom_model = "Other"
            made.custom_brand = "Brandt"
            compare(field(made, "model").text, "Racer Phone X")
            compare(field(made, "brand").text, "Brandt")
            made.selected_profile_id = "pixel9"
            settle(made)
            compare(form(made), null)
            compare(toggle.y, toggle_y)
            made.selected_profile_id = "custom"
            compare(field(made, "model").text, "Other")
        }

        function test_apply_passes_the_texts_as_typed() {
            const made = page({ selected_profile_id: "custom", custom_model: "  Pixel  " })
            type_into(made, "brand", " Acme ")
            mouseClick(findChild(form(made), "apply"))
            compare(applied.count, 1)
            compare(Array.from(applied.signalArguments[0]), ["  Pixel  ", "", " Acme ", ""])
            mouseClick(findChild(form(made), "apply"))
            compare(applied.count, 2)
        }

        // Tab and Shift+Tab (Backtab, or Tab with Shift) go through the four fields and the Apply
        // button in the order shown, and round; what is typed goes to the field reached, and
        // the focused button applies on Return and Space.
        function test_tab_goes_round_the_form_in_the_order_shown() {
            const made = page({ selected_profile_id: "custom" })
            const parts = ["model", "manufacturer", "brand", "device"].map(name => findChild(field(made, name), "input"))
            parts.push(findChild(form(made), "apply"))
            const focused = () => parts.findIndex(part => part.activeFocus)
            mouseClick(parts[0])
            compare(focused(), 0)
            for (const at of [1, 2, 3, 4, 0]) {
                keyClick(Qt.Key_Tab)
                compare(focused(), at)
            }
            keyClick(Qt.Key_Backtab)
            compare(focused(), 4)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            compare(focused(), 3)
            keyClick("d")
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            compare(applied.count, 1)
            compare(Array.from(applied.signalArguments[0]), ["", "", "", "d"])
            keyClick(Qt.Key_Space)
            compare(applied.count, 2)
            compare(focused(), 4)
        }

        // The column for all apps has its own way back for the pointer, the same by a click and a
        // tap: the close button at the left of its header, whole in a column of 44 px, which stays
        // where it is as the page under it scrolls either way. It closes the page as the shell's
        // back does. The title is the header's; the page under it starts with its note, where the
        // note stood under the page's own title.
        function test_the_global_column_closes_by_its_own_button_data() {
            return [{ tag: "click", touch: false }, { tag: "tap", touch: true }]
        }
        function test_the_global_column_closes_by_its_own_button(data) {
            const host = createTemporaryObject(global_host_component, stage, { width: 44 })
            const button = findChild(host, "close_button")
            const title = findChild(host, "title")
            const made = findChild(host, "DeviceIdentityPage")
            const scroll = findChild(host, "scroll")
            settle(made)
            compare(button.icon, "close")
            verify(button.x >= 0 && button.x + button.width <= 44, button.x + " + " + button.width)
            compare(title.text, "Device identity")
            compare(findChild(made, "title").visible, false)
            compare(findChild(made, "note").mapToItem(host, 0, 0).y, title.y + title.height + 6)
            const at = button.mapToItem(host, 0, 0)
            verify(scroll.contentWidth > scroll.width + 100, "the page scrolls sideways")
            scroll.contentX = 100
            scroll.contentY = 40
            compare(button.mapToItem(host, 0, 0), at)

            LauncherWindow.identity_open = true
            RootCalls.clear()
            if (data.touch)
                touchEvent(button).press(0, button).commit().release(0, button).commit()
            else
                mouseClick(button)
            compare(LauncherWindow.identity_open, false)
            compare(RootCalls.calls, [["open_device_identity", []]])
        }

        function test_rows_and_boxes_keep_their_size_at_twice_the_scale() {
            Theme.ui_scale = 2
            const made = page({ selected_profile_id: "custom" })
            for (const id of ids) compare(row(made, id).height, 52, id)
            compare(findChild(made, "suffix").height, 52)
            fuzzyCompare(drawn_text_size(findChild(row(made, "pixel9"), "title")), 30, 1e-6)
            compare(findChild(field(made, "model"), "box").height, 40)
            fuzzyCompare(drawn_text_size(findChild(field(made, "model"), "caption")), 23, 1e-6)
            compare(findChild(form(made), "apply").height, 42)
        }

        // Both hosts' viewports are at least as wide as the page's narrowest: at twice the scale
        // the suffix's label is whole and the page scrolls sideways instead of cutting it.
        function test_the_viewport_is_as_wide_as_the_page_needs_data() {
            return [
                { tag: "app sheet", component: app_sheet_component, scroll: "identity_scroll", margins: 36, width: 440 },
                { tag: "all apps", component: global_host_component, scroll: "scroll", margins: 32, width: 420 },
            ]
        }
        function test_the_viewport_is_as_wide_as_the_page_needs(data) {
            const host = createTemporaryObject(data.component, stage)
            const view = findChild(host, data.scroll)
            const made = findChild(host, "DeviceIdentityPage")
            const label = findChild(findChild(made, "suffix"), "label")
            compare(view.width, data.width)
            compare(view.contentWidth, data.width)
            compare(made.content_width, data.width - data.margins)
            Theme.ui_scale = 2
            settle(made)
            verify(label.implicitWidth > data.width - data.margins - 60, "the label fits at twice the scale")
            fuzzyCompare(view.contentWidth, label.implicitWidth + 60 + data.margins, 1e-6)
            fuzzyCompare(made.content_width, view.contentWidth - data.margins, 1e-6)
            verify(label.width >= label.implicitWidth - 1e-6, label.width + " of " + label.implicitWidth)
            compare(view.width, data.width)
        }
    }
}
