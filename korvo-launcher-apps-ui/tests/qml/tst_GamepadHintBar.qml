import QtQuick
import QtTest
import Korvo.Launcher

// Grabs come without alpha: the bars are drawn over black, and the bar has no fill of its own.
Rectangle {
    id: stage
    width: 800
    height: 300
    color: "black"

    Component {
        id: bar_component
        GamepadHintBar { width: 800 }
    }
    Component {
        id: list_model_component
        ListModel {}
    }

    LauncherTestCase {
        id: test
        name: "GamepadHintBar"

        readonly property var open: ({ glyph: "L", label: "Open", style: "accent" })
        readonly property var options: ({ glyph: "R", label: "Options", style: "gold" })
        readonly property var back: ({ glyph: "Esc", label: "Back", style: "neutral" })

        function bar(properties) {
            const made = createTemporaryObject(bar_component, stage, properties)
            settle(made)
            return made
        }
        // The groups are positioners: their places are final once they are polished.
        function settle(made) {
            waitForItemPolished(findChild(made, "start_group"))
            waitForItemPolished(findChild(made, "end_group"))
        }
        // The shown entries of a group, left to right, and the switch hint, as the bar places them.
        function cells(made, group) {
            const found = []
            const children = findChild(made, group).children
            for (let i = 0; i < children.length; ++i) {
                if (children[i].visible && children[i].width > 0)
                    found.push(children[i].label !== undefined ? children[i] : children[i].item)
            }
            return found.sort((a, b) => a.mapToItem(made, 0, 0).x - b.mapToItem(made, 0, 0).x)
        }
        function left_of(made, item) {
            return item.mapToItem(made, 0, 0).x
        }
        function right_of(made, item) {
            return left_of(made, item) + item.width
        }
        function labels(entries) {
            return entries.map(e => e.label)
        }

        function test_heights_paddings_and_spacings_data() {
            return [
                { tag: "scale 1, factor 1", scale: 1, factor: 1, height: 46, pill: 18, padding: 32, spacing: 16, inner: 7 },
                { tag: "scale 1.5, factor 1", scale: 1.5, factor: 1, height: 69, pill: 27, padding: 32, spacing: 16, inner: 7 },
                { tag: "scale 1, factor 2", scale: 1, factor: 2, height: 92, pill: 36, padding: 64, spacing: 32, inner: 14 },
                { tag: "scale 1.5, factor 2", scale: 1.5, factor: 2, height: 138, pill: 54, padding: 64, spacing: 32, inner: 14 },
            ]
        }
        function test_heights_paddings_and_spacings(data) {
            const made = bar({ ui_scale: data.scale, size_factor: data.factor, start_hints: [open, options],
                               end_hints: [back], height: data.height })
            compare(made.implicitHeight, data.height)
            const [first, second] = cells(made, "start_group")
            const [last] = cells(made, "end_group")
            compare(left_of(made, first), data.padding)
            compare(left_of(made, second), right_of(made, first) + data.spacing)
            compare(right_of(made, last), 800 - data.padding)
            for (const entry of [first, second, last]) {
                compare(entry.height, data.height)
                compare(entry.mapToItem(made, 0, 0).y, 0)
                compare(findChild(entry, "label").x, (entry.glyph === "Esc" ? data.pill * 30 / 18 : data.pill) + data.inner)
            }
            compare(findChild(first, "pill").height, data.pill)
            const spacer = findChild(made, "spacer")
            compare(spacer.x, right_of(made, second) + data.spacing)
            compare(spacer.x + spacer.width + data.spacing, left_of(made, last))
            compare(made.implicitWidth, 800 - spacer.width)
            // The rule stays one pixel at every scale.
            const image = grabImage(made)
            compare(image.pixel(400, 0), "#20232b")
            compare(image.pixel(0, 0), "#20232b")
            compare(image.pixel(799, 0), "#20232b")
            compare(image.pixel(400, 1), "#000000")
        }

        function test_entries_follow_their_lists_in_record_order() {
            const made = bar({ start_hints: [open, options, back, { glyph: "A", label: "Select", style: "accent" }],
                               end_hints: [{ glyph: "B", label: "Cancel", style: "neutral" }] })
            compare(labels(cells(made, "start_group")), ["Open", "Options", "Back", "Select"])
            compare(cells(made, "start_group").map(e => e.glyph), ["L", "R", "Esc", "A"])
            compare(cells(made, "start_group").map(e => e.style), ["accent", "gold", "neutral", "accent"])
            compare(labels(cells(made, "end_group")), ["Cancel"])
            compare(cells(made, "start_group").map(e => e.index), [0, 1, 2, 3])
        }

        function test_both_lists_empty_draw_only_the_rule() {
            const made = bar({ height: 46 })
            compare(cells(made, "start_group").length, 0)
            compare(cells(made, "end_group").length, 0)
            const spacer = findChild(made, "spacer")
            compare(Qt.rect(spacer.x, spacer.width, spacer.height, 0), Qt.rect(32, 800 - 64, 46, 0))
            const image = grabImage(made)
            for (let x = 0; x < 800; x += 7) {
                compare(image.pixel(x, 0), "#20232b")
                for (let y = 1; y < 46; y += 5)
                    compare(image.pixel(x, y), "#000000")
            }
        }

        function test_the_switch_hint_ends_the_bar() {
            const made = bar({ show_switch_hint: true, start_hints: [open], height: 46 })
            const [hint] = cells(made, "end_group")
            compare(right_of(made, hint), 800 - 32)
            const spacer = findChild(made, "spacer")
            compare(spacer.x + spacer.width + 16, left_of(made, hint))
            // "Hold", the neutral B glyph, "to switch between apps", 7 apart, each the bar's height.
            const parts = Array.from({ length: hint.children.length }, (_, i) => hint.children[i])
            const texts = parts.filter(c => c.text !== undefined)
            compare(texts.map(t => t.text), ["Hold", "to switch between apps"])
            const button = parts.find(c => c.pill_width !== undefined)
            compare([button.glyph, button.style], ["B", "neutral"])
            compare(button.x, texts[0].implicitWidth + 7)
            compare(texts[1].x, button.x + 18 + 7)
            compare(hint.width, texts[1].x + texts[1].implicitWidth)
            for (const part of [texts[0], button, texts[1]])
                compare(part.height, 46)
            compare(findChild(button, "pill").y, 14)
            fuzzyCompare(drawn_text_size(texts[0]), 12, 1e-6)

            made.end_hints = [back]
            settle(made)
            const [entry, last] = cells(made, "end_group")
            compare(entry.label, "Back")
            compare(left_of(made, last), right_of(made, entry) + 16)
            compare(right_of(made, last), 800 - 32)

            made.show_switch_hint = false
            settle(made)
            compare(labels(cells(made, "end_group")), ["Back"])
            compare(right_of(made, cells(made, "end_group")[0]), 800 - 32)
        }

        function test_the_top_rule_takes_no_place() {
            const made = bar({ start_hints: [open, options], end_hints: [back], height: 46 })
            const places = () => cells(made, "start_group").concat(cells(made, "end_group")).map(e => left_of(made, e))
            const before = places()
            made.show_top_rule = false
            settle(made)
            compare(places(), before)
            tryVerify(() => findChild(made, "rule") === null)
            let image = grabImage(made)
            compare(image.pixel(400, 0), "#000000")
            compare(image.pixel(5, 0), "#000000")
            made.show_top_rule = true
            verify(findChild(made, "rule") !== null)
            compare(grabImage(made).pixel(400, 0), "#20232b")
            compare(places(), before)
        }

        function test_a_shorter_list_closes_up_against_its_edge() {
            const made = bar({ start_hints: [open, options, back], end_hints: [open, options, back] })
            made.start_hints = [open, options]
            made.end_hints = [options, back]
            settle(made)
            const start = cells(made, "start_group"), end = cells(made, "end_group")
            compare(labels(start), ["Open", "Options"])
            compare(left_of(made, start[0]), 32)
            compare(labels(end), ["Options", "Back"])
            compare(right_of(made, end[1]), 800 - 32)
            compare(left_of(made, end[1]), right_of(made, end[0]) + 16)
        }

        // A new plain list goes into the rows the bar keeps: the entries that stay are the same
        // objects, a changed record shows in place, the surplus goes.
        function test_a_new_list_keeps_the_entries() {
            const made = bar({ start_hints: [open, options, back], end_hints: [open, options, back] })
            const [first, second] = cells(made, "start_group")
            const [end_first, end_second] = cells(made, "end_group")
            made.start_hints = [open, { glyph: "Y", label: "Close app", style: "gold" }]
            made.end_hints = [open, options]
            settle(made)
            const start = cells(made, "start_group"), end = cells(made, "end_group")
            compare(start.length, 2)
            verify(start[0] === first && start[1] === second)
            compare([second.glyph, second.label, second.style, second.index], ["Y", "Close app", "gold", 1])
            compare(findChild(second, "pill").color, "#e0b24d")
            compare(end.length, 2)
            verify(end[0] === end_first && end[1] === end_second)
            compare(right_of(made, end_second), 800 - 32)
            made.start_hints = []
            settle(made)
            compare(cells(made, "start_group").length, 0)
            compare(findChild(made, "spacer").x, 32)
        }

        // A model of its own that keeps its rows: entries survive a changed record and a shorter list.
        function test_a_row_preserving_model_keeps_its_entries() {
            const model = createTemporaryObject(list_model_component, test)
            for (const record of [open, options, back])
                model.append(record)
            const made = bar({ end_hints: model })
            const [first, second, third] = cells(made, "end_group")
            model.set(1, { glyph: "Y", label: "Close app", style: "gold" })
            model.remove(2)
            settle(made)
            const now = cells(made, "end_group")
            compare(now.length, 2)
            verify(now[0] === first)
            verify(now[1] === second)
            compare([second.glyph, second.label, second.style], ["Y", "Close app", "gold"])
            compare(right_of(made, second), 800 - 32)
        }

        function test_list_elements_of_every_kind_data() {
            return [
                { tag: "a map without glyph and style", element: { label: "Only a label" }, shown: ["", "Only a label", ""] },
                { tag: "an empty map", element: {}, shown: ["", "", ""] },
                { tag: "an object", element: "object", shown: ["A", "Select", "accent"] },
                { tag: "a number", element: 7, shown: ["", "", ""] },
            ]
        }
        function test_list_elements_of_every_kind(data) {
            const element = data.element !== "object" ? data.element : Qt.createQmlObject(`
                import QtQml
                QtObject { property string glyph: "A"; property string label: "Select"; property string style: "accent" }`, test)
            const made = bar({ start_hints: [element] })
            const [entry] = cells(made, "start_group")
            compare([entry.glyph, entry.label, entry.style], data.shown)
            if (entry.style === "")
                compare(findChild(entry, "pill").color, "#3d434e")
        }
    }
}
