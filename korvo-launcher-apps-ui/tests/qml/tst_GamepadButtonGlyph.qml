import QtQuick
import QtTest
import Korvo.Launcher

// Grabs come without alpha: the entries are drawn over black.
Rectangle {
    id: stage
    width: 400
    height: 200
    color: "black"

    Component {
        id: entry_component
        HintEntry {}
    }

    LauncherTestCase {
        id: test
        name: "GamepadButtonGlyph"

        function entry(properties) {
            return createTemporaryObject(entry_component, stage, properties)
        }
        function letter(item) {
            return findChild(item, "GamepadGlyphLetter")
        }
        function shape(item) {
            return findChild(item, "GamepadGlyphShape")
        }

        function test_glyph_and_entry_geometry_data() {
            return [
                { tag: "Esc", glyph: "Esc", scale: 1, factor: 1, pill: 30, height: 18, letter: true },
                { tag: "esc", glyph: "esc", scale: 1, factor: 1, pill: 18, height: 18, letter: true },
                { tag: "dpad-lr", glyph: "dpad-lr", scale: 1, factor: 1, pill: 18, height: 18, letter: false },
                { tag: "View", glyph: "View", scale: 1, factor: 1, pill: 18, height: 18, letter: true },
                { tag: "empty", glyph: "", scale: 1, factor: 1, pill: 18, height: 18, letter: true },
                { tag: "scale 1.5, factor 2", glyph: "A", scale: 1.5, factor: 2, pill: 54, height: 54, letter: true },
                { tag: "Esc at scale 1.5, factor 2", glyph: "Esc", scale: 1.5, factor: 2, pill: 90, height: 54, letter: true },
                { tag: "scale 1.5", glyph: "B", scale: 1.5, factor: 1, pill: 27, height: 27, letter: true },
            ]
        }
        function test_glyph_and_entry_geometry(data) {
            const bar_height = 46 * data.scale * data.factor
            const item = entry({ glyph: data.glyph, label: "Back", style: "neutral", ui_scale: data.scale,
                                 size_factor: data.factor, height: bar_height })
            const pill = findChild(item, "pill")
            // The pill is centred in the entry's height, whatever the glyph.
            compare(Qt.rect(pill.x, pill.y, pill.width, pill.height),
                    Qt.rect(0, (bar_height - data.height) / 2, data.pill, data.height))
            compare(pill.clip, false)
            compare(letter(item) !== null, data.letter)
            compare(shape(item) !== null, !data.letter)
            if (data.letter) {
                const text = letter(item)
                compare(text.text, data.glyph)
                compare(text.font.family, "JetBrains Mono")
                compare(text.font.weight, 800)
                fuzzyCompare(drawn_text_size(text), 10 * data.scale * data.factor, 1e-6)
                // Centred on the pill, even when wider than it.
                compare(text.x + text.width / 2, data.pill / 2)
                compare(text.y + text.height / 2, data.height / 2)
                compare(text.width, text.implicitWidth)
            } else {
                compare(Qt.size(shape(item).width, shape(item).height), Qt.size(data.pill, data.height))
            }
            const label = findChild(item, "label")
            compare(label.x, data.pill + 7 * data.factor)
            fuzzyCompare(drawn_text_size(label), 12 * data.scale * data.factor, 1e-6)
            compare(label.font.family, "Korvo Manrope")
            compare(label.font.weight, 700)
            compare(label.height, bar_height)
            compare(label.verticalAlignment, Text.AlignVCenter)
            compare(item.implicitWidth, data.pill + 7 * data.factor + label.implicitWidth)
        }

        function test_a_wide_letter_overflows_the_pill_unclipped() {
            const text = letter(entry({ glyph: "View", height: 18 }))
            verify(text.width > 18)
            verify(text.x < 0)
            verify(!text.clip && !text.parent.clip)
        }

        function test_an_empty_label_still_counts_the_spacing() {
            compare(entry({ glyph: "A", label: "" }).implicitWidth, 18 + 7)
            compare(entry({ glyph: "Esc", label: "", size_factor: 2 }).implicitWidth, 60 + 14)
        }

        function test_the_pill_is_a_circle_or_a_stadium() {
            const esc = entry({ glyph: "Esc", height: 18 })
            const round = entry({ glyph: "esc", height: 18, y: 40 })
            const wide = grabImage(esc), narrow = grabImage(round)
            // Half-circle ends: the corners of the box stay unpainted well inside them.
            compare(wide.pixel(0, 0), "#000000")
            compare(wide.pixel(1, 2), "#000000")
            compare(wide.pixel(28, 15), "#000000")
            compare(wide.pixel(29, 17), "#000000")
            compare(wide.pixel(2, 9), "#3d434e")
            compare(wide.pixel(27, 9), "#3d434e")
            compare(wide.pixel(3, 4), "#3d434e")
            compare(narrow.pixel(0, 0), "#000000")
            compare(narrow.pixel(1, 2), "#000000")
            compare(narrow.pixel(17, 17), "#000000")
            compare(narrow.pixel(9, 1), "#3d434e")
            compare(narrow.pixel(3, 3), "#3d434e")
        }

        // The 24-unit view box over the 18 × 18 pill: triangles at x 2.625–6.75 and 11.25–15.375,
        // y 5.625–12.375, tips at y 9.
        function test_the_dpad_draws_two_triangles_in_the_ink_colour() {
            const item = entry({ glyph: "dpad-lr", style: "gold", height: 18 })
            const image = grabImage(item)
            compare(image.pixel(5, 9), "#1a1305")
            compare(image.pixel(12, 9), "#1a1305")
            compare(image.pixel(1, 9), "#e0b24d")
            compare(image.pixel(8, 9), "#e0b24d")
            compare(image.pixel(10, 9), "#e0b24d")
            compare(image.pixel(16, 9), "#e0b24d")
            compare(image.pixel(5, 4), "#e0b24d")
            compare(image.pixel(5, 13), "#e0b24d")
            // The parts follow the glyph, and a part that comes back is a new one.
            item.glyph = "A"
            const first = letter(item)
            verify(first !== null)
            tryVerify(() => shape(item) === null)
            item.glyph = "dpad-lr"
            tryVerify(() => letter(item) === null)
            item.glyph = "A"
            verify(letter(item) !== null && letter(item) !== first)
        }

        function test_styles_choose_the_colours_data() {
            return [
                { tag: "accent", style: "accent", pill: "#3ea6ff", ink: "#08131f" },
                { tag: "gold", style: "gold", pill: "#e0b24d", ink: "#1a1305" },
                { tag: "neutral", style: "neutral", pill: "#3d434e", ink: "#dfe3ea" },
                { tag: "Accent", style: "Accent", pill: "#3d434e", ink: "#dfe3ea" },
                { tag: "GOLD", style: "GOLD", pill: "#3d434e", ink: "#dfe3ea" },
                { tag: "empty", style: "", pill: "#3d434e", ink: "#dfe3ea" },
                { tag: "another word", style: "danger", pill: "#3d434e", ink: "#dfe3ea" },
            ]
        }
        function test_styles_choose_the_colours(data) {
            const item = entry({ glyph: "A", style: data.style, height: 18 })
            compare(grabImage(item).pixel(9, 1), data.pill)
            compare(letter(item).color, data.ink)
        }
    }
}
