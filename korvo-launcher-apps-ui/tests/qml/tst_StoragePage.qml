import QtQuick
import QtTest
import Korvo.Launcher

Rectangle {
    id: stage
    width: 1280
    height: 800
    color: "black"

    Component {
        id: page_component
        StoragePage {
            page_width: stage.width
            page_height: stage.height
            app_name: "Racer"
        }
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    LauncherTestCase {
        name: "StoragePage"

        function part(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }
        function opened(properties) {
            const page = createTemporaryObject(page_component, stage, properties)
            page.open = true
            tryCompare(part(page, "scrim"), "opacity", 1)
            tryCompare(part(page, "panel"), "x", 840)
            return page
        }
        function blocks(page) {
            const all = part(page, "breakdown").children
            const found = []
            for (let i = 0; i < all.length; ++i)
                if (all[i].size_text !== undefined) found.push(all[i])
            return found
        }
        function rect_in(page, item) {
            const at = item.mapToItem(page, 0, 0)
            return Qt.rect(at.x, at.y, item.width, item.height)
        }

        function test_the_column_at_1280() {
            const page = opened({})
            compare(rect_in(page, part(page, "panel")), Qt.rect(840, 0, 440, 800))
            compare(part(page, "title").text, "Storage")
            compare(part(page, "subtitle").text, "Racer")
            const column = part(page, "column")
            compare(rect_in(page, column).x, 840 + 22)
            compare(column.width, 396)
            compare(rect_in(page, column).y, part(page, "content").y + 22)
            const usage = part(page, "usage_bar"), device = part(page, "device_bar")
            compare(usage.height, 12)
            compare(device.height, 10)
            compare(usage.width, 396)
            const made = blocks(page)
            compare(made.map(b => b.title), ["App files", "Saved data", "Cache"])
            for (const block of made) {
                verify(block.height >= 62)
                compare(block.width, 396)
                compare(part(block, "swatch").width, 11)
                compare(part(block, "swatch").y, (block.height - 11) / 2)
            }
            compare(made[1].y - made[0].y, made[0].height + 8)
            const button = part(page, "clear_data")
            compare(button.height, 48)
            compare(button.width, 396)
            // Spacers: the bar 18 below the total, the breakdown 18 below the bar.
            compare(usage.y - (part(page, "total").y + part(page, "total").height), 18)
            compare(part(page, "breakdown").y - (usage.y + 12), 18)
        }

        function test_no_figure_is_made_up() {
            const page = opened({})
            compare(part(page, "total").text, "\u2014")
            compare(part(page, "used").text, "\u2014 / \u2014")
            compare(blocks(page).map(b => b.size_text), ["\u2014", "\u2014", "\u2014"])
            compare(part(page, "device_fill").width, 0)
            for (let i = 0; i < 3; ++i) compare(part(page, "usage_segment" + i).width, 0)
        }

        function test_one_back_hint_for_each_presentation() {
            const page = opened({})
            const bar = part(page, "hints")
            compare(bar.start_hints.map(h => h.glyph + " " + h.label + " " + h.style), ["B Back neutral"])
            page.keyboard_mouse_mode = true
            compare(bar.start_hints.map(h => h.glyph + " " + h.label + " " + h.style), ["Esc Back neutral"])
        }

        function test_clear_data_and_back() {
            const page = opened({})
            const clears = createTemporaryObject(spy_component, stage, { target: page, signalName: "request_clear_data" })
            const backs = createTemporaryObject(spy_component, stage, { target: page, signalName: "back" })
            const button = part(page, "clear_data")
            mouseClick(button)
            compare(clears.count, 1)
            compare(backs.count, 0)
            verify(page.open)
            mouseClick(stage, 400, 400)
            compare(backs.count, 1)
            page.open = false
            mouseClick(stage, 400, 400)
            compare(backs.count, 1)
        }

        function test_a_long_name_is_elided() {
            const page = opened({ app_name: "A name far longer than any panel of four hundred and forty pixels shows" })
            verify(part(page, "subtitle").truncated)
            compare(part(page, "subtitle").width, 396)
        }
    }
}
