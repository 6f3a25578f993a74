import QtQuick
import QtTest
import Korvo.Launcher

// The settings page as a component: its column, the switch rows' input rule and captions, and
// the storage card that shows no figure it cannot measure. Grabs carry no alpha: the stage is
// black, so what the page leaves unpainted reads black.
Rectangle {
    id: stage
    color: "black"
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
        // A point of an item in a grab of the whole stage (a grab of a part leaves its shapes out).
        function colour_at(image, item, x, y) {
            const at = item.mapToItem(stage, x, y)
            return Qt.color(image.pixel(Math.floor(at.x), Math.floor(at.y)))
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

        // From the page's narrowest (its implicit width), which the window never goes below, on,
        // every block keeps its texts inside it: the product name whole beside the logo, inside
        // the header card's padding; each switch row's title no less than its least between its
        // tile and its switch, the switch inside the row; the storage card's and the ABOUT rows'
        // texts whole. Given less, the page keeps that width and scrolls sideways.
        function test_from_the_narrowest_width_on_the_blocks_keep_their_texts_inside() {
            // Captions under both switches, one an error, as long as the application writes them.
            const page = made({ audio_diagnostics_error: "Save detailed audio diagnostics failed: the daemon did not answer in time",
                                graphics_diagnostics_status: "Restart Korvo to apply the saved setting.",
                                graphics_diagnostics_restart_needed: true })
            const least = page.implicitWidth
            verify(least > 64 + 22 + 64 + 18 + 22, "narrowest " + least)
            const inside = (item, of, padding) => {
                const at = item.mapToItem(of, 0, 0)
                return at.x >= padding - 0.5 && at.x + item.width <= of.width - padding + 0.5
            }
            for (let width = least; width < least + 400; width += 37) {
                page.width = width
                waitForRendering(page)
                const name = findChild(page, "product_name")
                verify(name.contentWidth <= name.width + 0.5, width + ": the product name runs past its width")
                verify(inside(name, findChild(page, "header_card"), 22), width + ": the product name out of its card")
                for (const row of ["audio_row", "graphics_row"].map(n => findChild(page, n))) {
                    verify(findChild(row, "title").width >= row.least_title_width - 0.5, width + ": " + row.objectName)
                    verify(inside(findChild(row, "track"), row, 16), width + ": " + row.objectName + "'s switch")
                    // The card holds its wrapped texts, with its padding under them.
                    const texts = findChild(row, "texts")
                    verify(texts.y + texts.height + 12 <= row.height + 0.5,
                           width + ": " + row.objectName + "'s texts run past its card")
                }
                const storage = findChild(page, "storage_card")
                for (const text of ["used", "capacity", "free"])
                    verify(inside(findChild(storage, text), storage, 20), width + ": the storage card's " + text)
                for (const row of ["website_row", "contact_row"].map(n => findChild(page, n))) {
                    const value = findChild(row, "value")
                    verify(value.contentWidth <= value.width + 0.5 && inside(value, row, 18), width + ": " + row.objectName)
                }
            }
            // Given less, the page is laid out at its narrowest and scrolls sideways to it.
            page.width = least - 100
            waitForRendering(page)
            compare(findChild(page, "sections").width, least - 64)
            compare(findChild(page, "scroller").contentWidth, least)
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
        Component {
            id: whole_text
            Text { font.family: Theme.mono_font_family; font.weight: 800; text: "DIAGNOSTICS" }
        }
        // Half-pixel sizes are drawn at their size, not rounded: a 10.5 caption is wider than the
        // same text at 10 and narrower than at 11, by its share of the pixel.
        function test_half_pixel_sizes_are_drawn_at_their_size_data() {
            return [{ tag: "1", scale: 1, caption: 10.5, title: 15.5 }, { tag: "1.5", scale: 1.5, caption: 15.75, title: 23.25 }]
        }
        function test_half_pixel_sizes_are_drawn_at_their_size(data) {
            Theme.ui_scale = data.scale
            const page = made({})
            const caption = find_text(page, "DIAGNOSTICS")
            fuzzyCompare(drawn_text_size(caption), data.caption, 1e-6)
            fuzzyCompare(drawn_text_size(findChild(findChild(page, "audio_row"), "title")), data.title, 1e-6)
            const below = createTemporaryObject(whole_text, page, { "font.pixelSize": Math.floor(data.caption), "font.letterSpacing": 1.8 })
            const above = createTemporaryObject(whole_text, page, { "font.pixelSize": Math.ceil(data.caption), "font.letterSpacing": 1.8 })
            verify(caption.implicitWidth > below.implicitWidth + 1, caption.implicitWidth + " against " + below.implicitWidth)
            verify(caption.implicitWidth < above.implicitWidth - 1, caption.implicitWidth + " against " + above.implicitWidth)
        }

        function test_focus_shows_on_the_focused_row_alone() {
            const page = made({ graphics_diagnostics_focused: true })
            const audio = findChild(findChild(page, "audio_row"), "card")
            const graphics = findChild(findChild(page, "graphics_row"), "card")
            compare([audio.border.width, String(audio.border.color)], [1, "#242832"])
            compare([graphics.border.width, String(graphics.border.color)], [2, "#3ea6ff"])
        }

        // The switch row the keys focus is scrolled into view as far as it needs, and again as it
        // grows by its result line. A band measured before the layout settled, followed by the
        // settled one, leaves no scroll of its own behind.
        function test_the_focused_row_is_kept_in_view() {
            const page = made({ height: 500 })
            const view = findChild(page, "scroller")
            const settled = () => !findChild(page, "scroll_animation").running
            const band = name => {
                const row = findChild(page, name)
                return { top: row.mapToItem(view.contentItem, 0, 0).y,
                         bottom: row.mapToItem(view.contentItem, 0, row.height).y }
            }
            page.graphics_diagnostics_focused = true
            tryCompare(view, "contentY", band("graphics_row").bottom - 500)
            page.graphics_diagnostics_error = "boom"
            waitForItemPolished(findChild(page, "sections"))
            compare(band("graphics_row").bottom - band("graphics_row").top, 158)
            tryCompare(view, "contentY", band("graphics_row").bottom - 500)
            // Up to the audio row, whole in view there: nothing moves. Scrolled past its top, the
            // view goes back up to it.
            const shown = view.contentY
            page.graphics_diagnostics_focused = false
            page.audio_diagnostics_focused = true
            wait(0)
            compare([view.contentY, settled()], [shown, true])
            view.contentY = band("audio_row").top + 10
            page.audio_diagnostics_focused = false
            page.graphics_diagnostics_focused = true
            wait(0)
            page.graphics_diagnostics_focused = false
            page.audio_diagnostics_focused = true
            tryCompare(view, "contentY", band("audio_row").top)

            view.contentY = 0
            view.keep_in_view(900, 136)
            tryVerify(() => view.contentY > 150)
            view.keep_in_view(100, 136)
            tryVerify(settled)
            compare(view.contentY, 0)
        }

        // The two cards' tint runs at 160 degrees as CSS lays it out: along the line through the
        // centre, from the top-left corner's projection to the bottom-right's; so it fades from left
        // to right as well as downwards.
        function test_the_cards_tint_runs_at_160_degrees() {
            const page = made({})
            for (const name of ["header_card", "storage_card"]) {
                const card = findChild(page, name)
                const gradient = findChild(card, "fill").data[0].fillGradient
                const dx = gradient.x2 - gradient.x1, dy = gradient.y2 - gradient.y1
                fuzzyCompare(Math.atan2(dx, -dy) * 180 / Math.PI, 160, 1e-6)
                const along = (x, y) => ((x - gradient.x1) * dx + (y - gradient.y1) * dy) / (dx * dx + dy * dy)
                fuzzyCompare(along(0, 0), 0, 1e-9)
                fuzzyCompare(along(card.width, card.height), 1, 1e-9)
                const image = grabImage(stage)
                const blue = (x, y) => colour_at(image, card, x, y).b * 255
                const right = card.width - 30
                verify(blue(30, 4) > blue(right, 4) + 4, name + ": " + blue(30, 4) + " " + blue(right, 4))
                verify(blue(right, 4) > blue(right, card.height - 4) + 2, name + ": " + blue(right, 4) + " " + blue(right, card.height - 4))
            }
        }

        // The chevron ends the header row at the card's inner edge; the links card draws nothing
        // past its rounded corners; the logo's glow is a blur, not bands.
        function test_the_chevron_the_links_card_corners_and_the_logo_glow() {
            const page = made({})
            const card = findChild(page, "storage_card")
            const chevron = findChild(card, "chevron")
            compare(chevron.mapToItem(card, 0, 0).x + chevron.width, card.width - 20)
            compare(chevron.width, 22)

            const image = grabImage(stage)
            const links = findChild(page, "links_card")
            for (const [x, y] of [[1, 1], [links.width - 2, 1], [1, links.height - 2], [links.width - 2, links.height - 2]])
                compare(colour_at(image, links, x, y), Qt.color("black"), x + "," + y)
            compare(colour_at(image, links, links.width / 2, 0), Qt.color(Theme.backdrop_divider_color))

            const header = findChild(page, "header_card")
            const logo = findChild(page, "logo")
            const values = []
            for (let y = 64 + 1; y < 64 + 14; ++y)
                values.push(Math.round(colour_at(image, logo, 32, y).b * 255))
            verify(values[0] > values[values.length - 1] + 4, values)
            for (let i = 1; i < values.length; ++i) verify(values[i] <= values[i - 1] && values[i - 1] - values[i] <= 4, values)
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
