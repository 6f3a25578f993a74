import QtQuick
import QtTest
import Korvo.Launcher
import KorvoTest

// The options list at the launcher's width, opened and with its animations let run.
Rectangle {
    id: stage
    width: 1280
    height: 800
    color: "black"

    Component {
        id: page_component
        AppSettingsPage {
            page_width: stage.width
            page_height: stage.height
        }
    }

    LauncherTestCase {
        name: "AppSettingsPage"

        function part(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }
        function opened(properties) {
            const page = createTemporaryObject(page_component, stage, properties)
            page.open = true
            tryCompare(part(page, "panel"), "x", page.page_width - page.panel_width)
            return page
        }
        function rect_in(page, item) {
            const at = item.mapToItem(page, 0, 0)
            return Qt.rect(at.x, at.y, item.width, item.height)
        }
        function row(page, index) {
            return part(page, "row" + index)
        }
        function list(page) {
            return part(page, "list")
        }

        function test_the_panel_header_and_rows_at_1280() {
            const page = opened({ app_name: "Racer", version_text: "Version 1.2", package_name: "com.example.racer" })
            compare(rect_in(page, part(page, "panel")), Qt.rect(840, 0, 440, 800))
            compare(part(page, "header").height, 124)
            compare(part(page, "list").y, 125)
            const title = part(page, "title")
            compare(rect_in(page, title).x, 840 + 118)
            compare(title.width, 296)
            const c = part(page, "settings_caption").implicitHeight
            const tops = [c + 32, c + 96, c + 160, c + 224, 2 * c + 316, 2 * c + 380, 2 * c + 444]
            for (let i = 0; i < 7; ++i) {
                const card = row(page, i)
                compare(Qt.rect(card.x, card.y, card.width, card.height), Qt.rect(16, tops[i], 408, 60), "row " + i)
                const chevron = part(card, "chevron")
                compare(chevron.item !== null, i < 5, "chevron of row " + i)
                compare(part(card, "texts").width, i < 5 ? 408 - 82 - 36 : 408 - 82, "text column of row " + i)
                compare(part(card, "icon_tile").y, 10)
            }
            const arrow = part(row(page, 0), "chevron")
            compare(Qt.rect(arrow.x, arrow.item.y, arrow.width, arrow.height), Qt.rect(408 - 36, 0, 22, 60))
            compare(part(arrow.item, "glyph").y, 19)
            compare(part(page, "data_caption").y, c + 304)
            // The list fits: nothing scrolls.
            compare(list(page).contentHeight, list(page).height)
            const hints = part(page, "hints")
            compare(hints.y + hints.height, 800)
        }

        // As the option sheets: a narrow page keeps a strip of its scrim beside the panel.
        function test_a_narrow_page_keeps_the_scrims_strip_beside_the_panel() {
            const page = opened({ page_width: 300 })
            compare(rect_in(page, part(page, "panel")), Qt.rect(48, 0, 252, 800))
            page.open = false
            tryCompare(part(page, "panel"), "x", 300)
            tryVerify(() => !page.visible)
        }

        function test_the_summaries_data() {
            return [
                { tag: "defaults", props: {}, graphics: "Auto", identity: "Use global profile" },
                { tag: "host", props: { graphics_mode: "host" }, graphics: "Host GPU", identity: "Use global profile" },
                { tag: "Host", props: { graphics_mode: "Host", identity_profile: "Default" }, graphics: "Auto",
                  identity: "Use global profile" },
                { tag: "swiftshader", props: { graphics_mode: "swiftshader-vulkan", identity_profile: "default" },
                  graphics: "SwiftShader Vulkan", identity: "Ostrane Korvo (built-in)" },
                { tag: "software", props: { graphics_mode: "software-canvas", identity_profile: "redmi-note-13" },
                  graphics: "Software canvas", identity: "Xiaomi Redmi Note 13" },
                { tag: "custom", props: { identity_profile: "custom", custom_identity_name: "My phone" },
                  graphics: "Auto", identity: "My phone" },
                { tag: "custom without a name", props: { identity_profile: "custom" }, graphics: "Auto",
                  identity: "Custom profile" },
                { tag: "a name without custom", props: { identity_profile: "pixel9", custom_identity_name: "x" },
                  graphics: "Auto", identity: "Google Pixel 9" },
            ]
        }
        function test_the_summaries(data) {
            const page = opened(data.props)
            compare(part(row(page, 3), "subtitle").text, data.graphics)
            compare(part(row(page, 2), "subtitle").text, data.identity)
            compare(part(row(page, 0), "subtitle").text, "No profile")
            compare(part(row(page, 1), "subtitle").text, "Manage app permissions")
            compare(part(row(page, 4), "subtitle").text, "\u2014")
            compare(part(row(page, 5), "subtitle").text, "Reset saves & cached files")
            compare(part(row(page, 6), "subtitle").text, "Remove app from this device")
            page.graphics_mode = "host"
            compare(part(row(page, 3), "subtitle").text, "Host GPU")
        }

        function test_the_header_falls_back_to_the_package() {
            const page = opened({ package_name: "com.example.racer" })
            compare(part(page, "title").text, "com.example.racer")
            compare(part(page, "subtitle").text, "com.example.racer")
            page.app_name = "Racer"
            page.version_text = "Version 2"
            compare(part(page, "title").text, "Racer")
            compare(part(page, "subtitle").text, "Version 2")
            const icon = part(page, "app_icon")
            compare(icon.size, 76)
            verify(icon.glyph_mode)
            compare(icon.text, "apps")
        }

        // The app's picture and its sheen are images to assistive technology, with no label.
        function test_the_header_icons_pictures_are_images() {
            const page = opened({ app_name: "Racer", app_has_icon: true, app_icon: TestImages.picture() })
            for (const name of ["AppIconLayerA", "AppIconLayerB"]) {
                const layer = part(part(page, "app_icon"), name).item
                verify(layer, name)
                compare(layer.Accessible.role, Accessible.Graphic, name)
                compare(layer.Accessible.name, "", name)
            }
        }

        function test_selection_and_hover_highlight_apart() {
            const page = opened({ selected_row: 3 })
            const lit = () => [0, 1, 2, 3, 4, 5, 6].filter(i => row(page, i).highlighted)
            compare(lit(), [3])
            mouseMove(row(page, 5), 100, 30)
            tryVerify(() => row(page, 5).highlighted)
            compare(lit(), [3, 5])
            page.selected_row = 7
            compare(lit(), [5])
            mouseMove(stage, 100, 100)
            tryVerify(() => lit().length === 0)
            page.selected_row = -1
            compare(lit(), [])
            // The destructive row lights only its card; its glyph and texts stay red.
            const title = part(row(page, 6), "title").color
            page.selected_row = 6
            compare(part(row(page, 6), "title").color, title)
            tryCompare(row(page, 6), "color", ColourRules.with_alpha("#e0726d", 0.13))
        }

        function test_back_only_while_open_and_a_row_its_own_signal() {
            const page = opened({})
            const backs = createTemporaryObject(spy_component, stage, { target: page, signalName: "back" })
            const rows = createTemporaryObject(spy_component, stage, { target: page, signalName: "row_activated" })
            mouseClick(stage, 400, 400)
            compare(backs.count, 1)
            mouseClick(stage, 1000, 790 - 60)  // the panel, beside the rows
            compare(backs.count, 1)
            mouseClick(row(page, 5))
            compare(rows.count, 1)
            compare(rows.signalArguments[0][0], 5)
            compare(backs.count, 1)
            page.open = false
            mouseClick(stage, 400, 400)
            compare(backs.count, 1)
        }

        function test_the_hints_follow_the_presentation() {
            const page = opened({})
            const bar = part(page, "hints")
            compare(bar.start_hints.map(h => h.glyph + " " + h.label + " " + h.style), ["A Select accent", "B Back neutral"])
            page.keyboard_mouse_mode = true
            compare(bar.start_hints.map(h => h.glyph + " " + h.label + " " + h.style), ["L Select accent", "Esc Back neutral"])
        }

        function test_the_list_keeps_the_selected_row_in_view_and_opens_at_its_top() {
            const page = opened({ page_height: 500 })
            const view = list(page)
            const c = part(page, "settings_caption").implicitHeight
            verify(view.contentHeight > view.height)
            page.selected_row = 4
            // Row 4's bottom meets the list's bottom edge.
            tryCompare(view, "contentY", 2 * c + 376 - view.height)
            // The last row's bottom meets the edge; the list's bottom padding stays out of view.
            const last = 2 * c + 504 - view.height
            page.selected_row = 6
            tryCompare(view, "contentY", last)
            page.selected_row = 5  // already in view: no move
            wait(0)
            verify(!part(page, "scroll_animation").running)
            compare(view.contentY, last)
            page.selected_row = 0
            tryCompare(view, "contentY", c + 32)
            page.selected_row = 6
            tryCompare(view, "contentY", last)
            page.selected_row = -1  // outside the rows: no move
            page.open = false
            tryCompare(part(page, "panel"), "x", 1280)
            compare(view.contentY, last)
            page.open = true
            tryCompare(view, "contentY", 0)
        }
    }

    Component {
        id: spy_component
        SignalSpy {}
    }
}
