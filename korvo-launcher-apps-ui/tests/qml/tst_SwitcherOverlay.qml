import QtQuick
import QtTest
import Korvo.Launcher

Rectangle {
    id: stage
    width: 1280
    height: 800
    color: "black"

    Component {
        id: overlay_component
        SwitcherOverlay { window_width: 1280; window_height: 800; width: 1280; height: 800 }
    }
    Component {
        id: rows_component
        ListModel {}
    }

    LauncherTestCase {
        id: test
        name: "SwitcherOverlay"

        readonly property var home: ({ label: "All apps", app_id: "", icon: "", accent: "#3ea6ff", has_icon: false, is_home: true })
        function app(n, accent) {
            return { label: "App " + n, app_id: "org.example.app" + n, icon: "", accent: accent || "#d04030",
                     has_icon: false, is_home: false }
        }
        // "All apps" and n apps.
        function rows_of(n) {
            const model = createTemporaryObject(rows_component, test)
            model.append(home)
            for (let i = 1; i <= n; ++i)
                model.append(app(i))
            return model
        }
        function overlay(properties) {
            return createTemporaryObject(overlay_component, stage, properties)
        }
        function cards(made) {
            const found = []
            const strip = findChild(made, "cards")
            for (let i = 0; i < strip.children.length; ++i) {
                if (strip.children[i].card_x !== undefined)
                    found.push(strip.children[i])
            }
            return found.sort((a, b) => a.index - b.index)
        }
        function hint_labels(made, group) {
            const bar = findChild(made, "hint_bar")
            const list = group === "start" ? bar.start_hints : bar.end_hints
            return list.map(h => h.label)
        }

        function test_cards_are_centred_as_a_group_data() {
            return [
                { tag: "one", apps: 0, xs: [564] },
                { tag: "three", apps: 2, xs: [402, 564, 726] },
                { tag: "eight", apps: 7, xs: [-3, 159, 321, 483, 645, 807, 969, 1131] },
            ]
        }
        function test_cards_are_centred_as_a_group(data) {
            const made = overlay({ rows: rows_of(data.apps) })
            const shown = cards(made)
            compare(shown.map(c => c.x), data.xs)
            for (const card of shown)
                compare([card.y, card.width, card.height], [80, 152, 176])
            compare(shown[shown.length - 1].x + 152, data.xs[data.xs.length - 1] + 152)
            made.window_width = 1920
            compare(cards(made)[0].x, data.xs[0] + 320)
        }

        // The home entry, and any index outside the rows, show the home hints over the default glow.
        function test_the_selection_chooses_hints_and_glow_data() {
            return [
                { tag: "All apps", index: 0, hints: ["Choose app", "All apps"], accent: "#3ea6ff", selected: 0 },
                { tag: "an app", index: 2, hints: ["Choose app", "Switch to", "Configure", "Close app"], accent: "#d04030", selected: 2 },
                { tag: "before the first", index: -1, hints: ["Choose app", "All apps"], accent: "#3ea6ff", selected: -1 },
                { tag: "past the last", index: 3, hints: ["Choose app", "All apps"], accent: "#3ea6ff", selected: -1 },
            ]
        }
        function test_the_selection_chooses_hints_and_glow(data) {
            const made = overlay({ rows: rows_of(2), selected_index: data.index })
            compare(hint_labels(made, "start"), data.hints)
            compare(hint_labels(made, "end"), ["Cancel"])
            compare(String(made.selection_accent), data.accent)
            tryCompare(made, "glow_colour", Qt.color(data.accent), 1000)
            const bar = findChild(made, "hint_bar")
            compare([bar.show_top_rule, bar.show_switch_hint], [false, false])
            compare(cards(made).filter(c => c.is_selected).map(c => c.index), data.selected < 0 ? [] : [data.selected])
        }

        function test_no_rows_is_the_home_look() {
            const made = overlay({ rows: rows_of(0) })
            made.rows = createTemporaryObject(rows_component, test)
            compare(cards(made), [])
            compare(String(made.selection_accent), "#3ea6ff")
            compare(hint_labels(made, "start"), ["Choose app", "All apps"])
        }

        // What the card hands its icon and shows under it.
        function test_a_card_shows_its_row() {
            const made = overlay({ rows: rows_of(1), selected_index: 1 })
            const [first, second] = cards(made)
            const icon = findChild(first, "icon")
            compare([icon.text, icon.glyph_mode, String(icon.accent), icon.has_image], ["home", true, "#3ea6ff", false])
            compare([icon.size, icon.x, icon.y, icon.highlighted], [92, 30, 28, false])
            compare(findChild(first, "name").text, "All apps")
            compare(String(findChild(first, "name").color), "#7e8492")
            tryCompare(findChild(first, "card_layer"), "opacity", 0.5, 1000)

            const other = findChild(second, "icon")
            compare([other.text, other.glyph_mode, String(other.accent), other.highlighted], ["", false, "#d04030", true])
            compare([other.glow_opacity, other.glow_scale, other.grow, other.motion_duration], [0.6, 3.4, 1.13, 150])
            compare(String(findChild(second, "name").color), "#f4f6fa")
            compare(findChild(second, "name").elide, Text.ElideRight)
            tryCompare(second, "pill_width", 102, 1000)
            tryCompare(first, "pill_width", 96, 1000)
            tryCompare(findChild(second, "pill_layer"), "opacity", 1, 1000)
            // The name 6 over the card's bottom, the icon area 12 over the name.
            const name = findChild(second, "name")
            compare(name.y + name.height, 170)
            compare(findChild(second, "icon_area").y + 132, name.y - 12)
        }

        // The band rests on the bottom edge once entered; it fades out in place when closing.
        function test_the_band_slides_in_and_fades_out_in_place() {
            const made = overlay({ rows: rows_of(1) })
            const band = findChild(made, "band")
            compare(made.band_height, 318)
            compare(band.y, 800 - 318 + 1.1 * 318)
            compare([findChild(made, "scrim").opacity, band.opacity], [0, 0])
            made.entered = true
            tryCompare(band, "y", 800 - 318, 2000)
            tryCompare(band, "opacity", 1, 2000)
            compare(findChild(made, "hint_bar").y, 272)
            made.closing = true
            tryCompare(findChild(made, "scrim"), "opacity", 0, 2000)
            compare(band.y, 800 - 318)
            made.window_height = 600
            compare(band.y, 600 - 318)
        }

        function test_the_band_grows_with_the_scale() {
            Theme.ui_scale = 2
            const made = overlay({ rows: rows_of(0) })
            compare(made.band_height, 364)
            compare(made.band_offset, 1.1 * 364)
        }

        function test_a_click_anywhere_dismisses_except_while_closing() {
            const made = overlay({ rows: rows_of(2), entered: true })
            let dismissed = 0
            made.dismiss.connect(() => ++dismissed)
            mouseClick(made, 100, 100)
            const card = cards(made)[1]
            mouseClick(card, 76, 60)
            compare(dismissed, 2)
            compare(findChild(made, "touch").cursorShape, Qt.PointingHandCursor)
            made.closing = true
            mouseClick(made, 100, 100)
            mouseClick(card, 76, 60)
            compare(dismissed, 2)
        }
    }
}
