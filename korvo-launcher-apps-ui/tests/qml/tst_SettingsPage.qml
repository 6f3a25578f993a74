import QtQuick
import QtTest
import Korvo.Launcher

// The settings page as a component: its column, the switch rows' input rule and captions, and
// the storage card that shows no figure it cannot measure.
Item {
    id: stage
    width: 1280
    height: 1400

    Component {
        id: page_component
        SettingsPage { width: 1000; height: 1400 }
    }

    LauncherTestCase {
        name: "SettingsPage"

        function made(properties) {
            const page = createTemporaryObject(page_component, stage, properties)
            waitForItemPolished(findChild(page, "sections"))
            return page
        }
        function rect_of(page, name) {
            const item = findChild(page, name)
            const at = item.mapToItem(page, 0, 0)
            return Qt.rect(at.x, at.y, item.width, item.height)
        }
        function caption(page, name) {
            const place = findChild(page, name)
            return place === null ? null : place.item
        }

        function test_the_column_is_at_most_760_wide_and_centred_data() {
            return [{ tag: "wide", width: 1000, x: 120 + 32, cw: 696 }, { tag: "narrow", width: 500, x: 32, cw: 436 }]
        }
        function test_the_column_is_at_most_760_wide_and_centred(data) {
            const page = made({ width: data.width })
            for (const name of ["header_card", "system_defaults", "diagnostics", "storage", "about", "audio_row"]) {
                const r = rect_of(page, name)
                compare([r.x, r.width], [name === "audio_row" ? data.x : data.x, data.cw], name)
            }
            compare(rect_of(page, "header_card").y, 24)
        }

        function test_captions_follow_the_status_and_the_error() {
            const page = made({ audio_diagnostics_status: "Restart Korvo to apply the saved setting.",
                                audio_diagnostics_restart_needed: true,
                                graphics_diagnostics_status: "Off for this session." })
            const a = caption(page, "SettingsRowCaptionA")
            compare(a.text, "Restart Korvo to apply the saved setting.")
            compare(String(a.color), "#e0b24d")
            compare(String(caption(page, "SettingsRowCaptionC").color), "#6b7280")
            compare(caption(page, "SettingsRowCaptionB"), null)
            compare(findChild(page, "audio_row").height, 136)

            // An error replaces the status line in its own row only, and makes the row taller.
            const graphics_y = rect_of(page, "graphics_row").y
            page.audio_diagnostics_error = "Save detailed audio diagnostics failed: <i>denied</i>"
            waitForItemPolished(findChild(page, "sections"))
            compare(caption(page, "SettingsRowCaptionA"), null)
            const b = caption(page, "SettingsRowCaptionB")
            compare(b.text, "Save detailed audio diagnostics failed: <i>denied</i>")
            compare(b.textFormat, Text.PlainText)
            compare(String(b.color), "#e0726d")
            compare(findChild(page, "audio_row").height, 158)
            compare(rect_of(page, "graphics_row").y, graphics_y + 22)
            verify(caption(page, "SettingsRowCaptionC") !== null)
            compare(caption(page, "SettingsRowCaptionD"), null)
            page.audio_diagnostics_error = ""
            verify(caption(page, "SettingsRowCaptionA") !== null)
            compare(caption(page, "SettingsRowCaptionB"), null)
        }

        // A row asks for the opposite of the value shown, and only once loaded with nothing in flight.
        function test_a_row_takes_input_only_when_ready_data() {
            return [
                { tag: "not loaded", loaded: false, loading: false, saving: false, asks: [] },
                { tag: "loading", loaded: true, loading: true, saving: false, asks: [] },
                { tag: "saving", loaded: true, loading: false, saving: true, asks: [] },
                { tag: "ready", loaded: true, loading: false, saving: false, asks: [false, false] },
            ]
        }
        function test_a_row_takes_input_only_when_ready(data) {
            const page = made({ graphics_diagnostics_enabled: true, graphics_diagnostics_loaded: data.loaded,
                                graphics_diagnostics_loading: data.loading, graphics_diagnostics_saving: data.saving })
            const asked = []
            page.set_graphics_diagnostics.connect(value => asked.push(value))
            page.set_audio_diagnostics.connect(value => asked.push("audio"))
            const row = findChild(page, "graphics_row")
            // Twice: nothing moved the switch in between, so both ask for the same.
            mouseClick(row)
            mouseClick(row)
            compare(asked, data.asks)
            compare(row.opacity, data.asks.length ? 1 : 0.65)
            compare(findChild(row, "knob").x, 26)
        }

        function cleanup() { Theme.ui_scale = 1 }
        function find_text(item, text) {
            if (item.text === text)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find_text(item.children[i], text)
                if (found !== null)
                    return found
            }
            return null
        }
        // Half-pixel sizes round to the nearest whole pixel, the captions as every section label.
        function test_font_sizes_round_at_each_scale_data() {
            return [{ tag: "1", scale: 1, caption: 11, title: 16 }, { tag: "1.5", scale: 1.5, caption: 16, title: 23 }]
        }
        function test_font_sizes_round_at_each_scale(data) {
            Theme.ui_scale = data.scale
            const page = made({})
            compare(find_text(page, "DIAGNOSTICS").font.pixelSize, data.caption)
            compare(findChild(findChild(page, "audio_row"), "title").font.pixelSize, data.title)
        }

        function test_focus_shows_on_the_focused_row_alone() {
            const page = made({ graphics_diagnostics_focused: true })
            const audio = findChild(findChild(page, "audio_row"), "card")
            const graphics = findChild(findChild(page, "graphics_row"), "card")
            compare([audio.border.width, String(audio.border.color)], [1, "#242832"])
            compare([graphics.border.width, String(graphics.border.color)], [2, "#3ea6ff"])
        }

        function test_the_storage_card_claims_no_figure_and_inert_rows_raise_nothing() {
            const page = made({})
            const card = findChild(page, "storage_card")
            compare([findChild(card, "used").text, findChild(card, "capacity").text, findChild(card, "free").text],
                    ["\u2014", "used of \u2014", "\u2014 free"])
            compare(findChild(card, "bar").children.length, 0)
            const seen = []
            page.open_device_identity.connect(() => seen.push("identity"))
            page.set_audio_diagnostics.connect(() => seen.push("audio"))
            mouseClick(card)
            mouseClick(findChild(page, "graphics_mode_row"))
            compare(seen, [])
            mouseClick(findChild(page, "device_identity_row"))
            compare(seen, ["identity"])
        }
    }
}
