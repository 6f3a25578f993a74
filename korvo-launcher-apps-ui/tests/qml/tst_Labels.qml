import QtQuick
import QtTest
import Korvo.Launcher

Item {
    id: stage
    width: 400
    height: 100

    function tile_app(name) {
        return { name: name, icon_text: "", icon: "", accent: "#4a7bd0", has_icon: false, starting: false,
                 stopping: false, running: false, abi_unsupported: false }
    }

    // A tile's name as the grid draws it.
    AppTileBody {
        id: tile
        width: 148
        app: stage.tile_app("")
    }

    LauncherTestCase {
        name: "Labels"

        function test_what_is_drawn_of_a_name_data() {
            return [
                { tag: "plain", name: "Racer", shown: "Racer" },
                { tag: "empty", name: "", shown: "" },
                { tag: "none", name: undefined, shown: "" },
                { tag: "override", name: "\u202Ekpa.live", shown: "kpa.live" },
                { tag: "every control", name: "a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i",
                  shown: "abcdefghi" },
                { tag: "only controls", name: "\u202E\u202C", shown: "" },
                { tag: "line breaks", name: "first\nsecond\r\nthird\rfourth\u2028fifth\u0085sixth",
                  shown: "first second third fourth fifth sixth" },
                { tag: "right to left", name: "\u05E9\u05DC\u05D5\u05DD game", shown: "\u2068\u05E9\u05DC\u05D5\u05DD game\u2069" },
                { tag: "right to left, overridden", name: "\u202D\u05E9\u05DC\u05D5\u05DD\u202C",
                  shown: "\u2068\u05E9\u05DC\u05D5\u05DD\u2069" },
                { tag: "a right-to-left mark", name: "a\u200Fb", shown: "\u2068a\u200Fb\u2069" },
                { tag: "Arabic digits", name: "v\u0661", shown: "\u2068v\u0661\u2069" },
                { tag: "beyond the BMP", name: "\uD802\uDD00", shown: "\u2068\uD802\uDD00\u2069" },
                { tag: "marks and tags stay", name: "<b>bold</b> &amp;", shown: "<b>bold</b> &amp;" },
            ]
        }
        function test_what_is_drawn_of_a_name(data) {
            compare(Labels.shown(data.name), data.shown)
        }

        // A text from outside that may take several lines keeps them, each isolated on its own.
        function test_what_is_drawn_of_a_text_data() {
            return [
                { tag: "plain", text: "Error: cannot launch org.example", shown: "Error: cannot launch org.example" },
                { tag: "none", text: undefined, shown: "" },
                { tag: "override", text: "Error: cannot launch \u202Ekpa.live", shown: "Error: cannot launch kpa.live" },
                { tag: "lines kept", text: "first\nsecond\r\nthird", shown: "first\nsecond\r\nthird" },
                { tag: "controls across lines", text: "\u202Eone\n\u2067two\u2069\n", shown: "one\ntwo\n" },
                { tag: "right to left, by line", text: "log\n\u05E9\u05DC\u05D5\u05DD x\nend",
                  shown: "log\n\u2068\u05E9\u05DC\u05D5\u05DD x\u2069\nend" },
            ]
        }
        function test_what_is_drawn_of_a_text(data) {
            compare(Labels.shown_lines(data.text), data.shown)
        }

        // A text drawn where the user selects from it holds what was given, its direction controls
        // left out and nothing added: no isolates around its right-to-left lines.
        function test_what_a_selectable_text_holds_data() {
            return [
                { tag: "plain", text: "01:02:03.004  412  7 I Tag: start",
                  copied: "01:02:03.004  412  7 I Tag: start" },
                { tag: "right to left, by line", text: "log\n\u05E9\u05DC\u05D5\u05DD x\r\nend\n",
                  copied: "log\n\u05E9\u05DC\u05D5\u05DD x\r\nend\n" },
                { tag: "controls given", text: "\u202Eone\n\u2067\u05E9two\u2069\n", copied: "one\n\u05E9two\n" },
            ]
        }
        function test_what_a_selectable_text_holds(data) {
            compare(Labels.bare_lines(data.text), data.copied)
        }

        // Marks stacked on one letter draw on the name's line, not over the icon or the status.
        function test_stacked_marks_stay_on_the_name_line() {
            tile.app = stage.tile_app("a")
            const name = findChild(tile, "name")
            waitForRendering(tile)
            const bare = grabImage(tile)
            tile.app = stage.tile_app("a" + "\u0301".repeat(300))
            waitForRendering(tile)
            const marked = grabImage(tile)
            const top = name.mapToItem(tile, 0, 0).y
            let changed = []
            for (let y = 0; y < tile.height; ++y) {
                if (y >= top && y < top + name.height)
                    continue
                for (let x = 0; x < tile.width; ++x)
                    if (String(marked.pixel(x, y)) !== String(bare.pixel(x, y)))
                        changed.push(x + "," + y)
            }
            compare(changed.slice(0, 5), [])
        }

        // A tile draws its name as plain text on one line.
        function test_a_tile_draws_a_single_plain_line() {
            tile.app = stage.tile_app("<b>first</b>\nsecond")
            const name = findChild(tile, "name")
            compare(name.text, "<b>first</b> second")
            compare(name.textFormat, Text.PlainText)
            compare(name.lineCount, 1)
        }
    }
}
