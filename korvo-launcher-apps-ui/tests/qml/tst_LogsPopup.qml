import QtQuick
import QtTest
import Korvo.Launcher

// The logs panel as a component: its width rules and its list area's two states.
Item {
    id: stage
    width: 1280
    height: 800

    Component {
        id: panel_component
        // The row keeps the panel's right end in place, as the window does.
        LogsPopup { x: stage.width - width; width: log_panel_width; height: 700; logs_text: ""; session: "" }
    }

    LauncherTestCase {
        name: "LogsPopup"

        function made(properties) {
            const panel = createTemporaryObject(panel_component, stage, properties)
            waitForRendering(panel)
            return panel
        }
        function drag_grip(panel, dx) {
            const start = panel.x + 3
            mousePress(stage, start, 300)
            mouseMove(stage, start + dx / 2, 300)
            mouseMove(stage, start + dx, 300)
            mouseRelease(stage, start + dx, 300)
        }

        function test_dragging_the_grip_keeps_the_width_within_its_bounds_data() {
            return [
                { tag: "left a little", dx: -100, width: 580 },
                { tag: "far left", dx: -700, width: 900 },
                { tag: "right a little", dx: 60, width: 420 },
                { tag: "far right", dx: 400, width: 300 },
                { tag: "no move", dx: 0, width: 480 },
            ]
        }
        function test_dragging_the_grip_keeps_the_width_within_its_bounds(data) {
            const panel = made({})
            compare(panel.log_panel_width, 480)
            compare(panel.implicitWidth, 480)
            drag_grip(panel, data.dx)
            compare(panel.log_panel_width, data.width)
            compare(panel.implicitWidth, data.width)
            compare(findChild(panel, "body").width, data.width - 6)
            // A new panel starts again at 480.
            compare(made({}).log_panel_width, 480)
        }

        // A window too narrow for the panel's width beside the rail gives it less: its parts are
        // laid out in what it has, the buttons at its right end and the list area as wide as its
        // body, and a drag starts from the width it is shown at.
        function test_a_panel_given_less_than_its_width_keeps_its_parts_inside() {
            const panel = made({})
            panel.width = 350
            waitForRendering(panel)
            const body = findChild(panel, "body")
            compare(body.width, 344)
            compare(findChild(panel, "list_area").width, 344)
            const close = findChild(panel, "close_button").mapToItem(body, 0, 0)
            const copy = findChild(panel, "copy_button").mapToItem(body, 0, 0)
            compare([close.x, copy.x], [344 - 12 - 34, 344 - 12 - 34 - 8 - 34])
            drag_grip(panel, -20)
            compare(panel.log_panel_width, 370)
        }

        // A page area narrower than the header's least gives the panel all it has (a window of 300
        // or 258 px, down to the rail's least beside it, leaves it 83 or 41): the header gives way
        // from the left, each part whole or not at all, and the close button stays in view whole,
        // closing the panel by a click and by a tap alike.
        function test_a_narrow_panel_keeps_its_close_button_whole_data() {
            return [
                { tag: "the header's least", width: 160, title: true, copy: true, close_x: 154 - 12 - 34, at: 0 },
                { tag: "no room for the title", width: 118, title: false, copy: true, close_x: 112 - 12 - 34, at: 1 },
                { tag: "a window of 300 px", width: 83, title: false, copy: false, close_x: 77 - 12 - 34, at: 2 },
                { tag: "a window of 258 px", width: 41, title: false, copy: false, close_x: 1, at: 3 },
            ]
        }
        function test_a_narrow_panel_keeps_its_close_button_whole(data) {
            // A panel for the click and one for the tap, so the two never make a double click; each
            // case's panels stand apart from the others', as a tap where the last one was, as soon
            // as a test taps again, is a double tap.
            for (const touch of [false, true]) {
                const panel = made({})
                panel.width = data.width
                panel.x = stage.width - data.width - 200 * data.at
                waitForRendering(panel)
                const body = findChild(panel, "body")
                const title = findChild(panel, "title")
                const copy = findChild(panel, "copy_button")
                const close = findChild(panel, "close_button")
                compare(close.mapToItem(body, 0, 0).x, data.close_x)
                verify(close.mapToItem(body, 0, 0).x + close.width <= body.width)
                compare(close.visible, true)
                compare(copy.visible, data.copy)
                if (data.copy)
                    verify(copy.mapToItem(body, 0, 0).x >= 16)
                compare(title.visible, data.title)
                if (data.title)
                    verify(title.width >= title.implicitWidth, title.width + " " + title.implicitWidth)

                let closed = 0
                panel.close.connect(() => ++closed)
                if (touch)
                    touchEvent(close).press(0, close).commit().release(0, close).commit()
                else
                    mouseClick(close)
                compare(closed, 1, touch ? "by a tap" : "by a click")
            }
        }

        // Where its place shows it 483 px wide at most, as the window does beside the identity
        // page, a drag keeps no more than that, however far it goes: closing that page shows it
        // as it was.
        function test_a_drag_keeps_no_more_than_the_panel_can_show() {
            const panel = made({ widest: 483 })
            panel.width = Qt.binding(() => Math.min(panel.log_panel_width, panel.widest))
            drag_grip(panel, -370)
            compare(panel.width, 483)
            compare(panel.log_panel_width, 483)
            drag_grip(panel, 100)
            compare(panel.log_panel_width, 383)
        }

        // A drag that changes nothing shown keeps nothing new: where its place shows it less than
        // its least, or at the most it can show, the panel keeps the width it had for a wider
        // window; a drag that does change it keeps what it shows.
        function test_a_drag_that_changes_nothing_shown_keeps_the_width_data() {
            return [
                { tag: "below its least, left", widest: 223, dx: -40, kept: 480, shown: 223 },
                { tag: "below its least, right", widest: 223, dx: 40, kept: 480, shown: 223 },
                { tag: "at the most it shows, left", widest: 400, dx: -40, kept: 480, shown: 400 },
                { tag: "at the most it shows, right", widest: 400, dx: 40, kept: 360, shown: 360 },
            ]
        }
        function test_a_drag_that_changes_nothing_shown_keeps_the_width(data) {
            const panel = made({ widest: data.widest })
            panel.width = Qt.binding(() => Math.min(panel.log_panel_width, panel.widest))
            drag_grip(panel, data.dx)
            compare(panel.width, data.shown)
            compare(panel.log_panel_width, data.kept)
        }

        function test_the_list_area_shows_the_empty_state_or_the_whole_text_as_plain_text() {
            const panel = made({ session: "/run/korvo/diag" })
            compare(findChild(panel, "session").text, "Session: /run/korvo/diag")
            const empty = findChild(panel, "LogsEmptyState")
            const view = findChild(panel, "LogLineRow")
            verify(empty.item !== null)
            compare(view.item, null)
            const message = findChild(empty.item, "message")
            compare(message.text, "No log entries yet.")
            const area = findChild(panel, "list_area")
            const at = message.mapToItem(area, 0, 0)
            fuzzyCompare(at.y, (area.height - message.height) / 2, 1)

            // Markup stays text, and 500 lines are all there, none cut.
            let text = ""
            for (let i = 0; i < 500; ++i)
                text += "01:02:03.004   412     7 W <b>Tag</b>: line " + i + "\n"
            panel.logs_text = text
            compare(empty.item, null)
            verify(view.item !== null)
            const field = findChild(view.item, "field")
            compare(field.text, text)
            compare(field.textFormat, TextEdit.PlainText)
            compare(field.readOnly, true)
            compare(field.lineCount, 501)
            verify(field.height > area.height)
            compare(field.width >= area.width, true)
            compare(view.item.contentHeight, field.height)

            panel.logs_text = ""
            verify(empty.item !== null)
            compare(view.item, null)
        }

        // A press-and-drag selects wherever the view is scrolled to: down to the last line, and
        // out to the right end of a line wider than the panel.
        function test_text_is_selectable_anywhere_in_a_long_log() {
            const panel = made({})
            let text = ""
            for (let i = 0; i < 500; ++i)
                text += "01:02:03.004   412     7 I ActivityManager: line " + i + "\n"
            text += "01:02:03.004   412     7 I ActivityManager: " + "x".repeat(120) + " wide end"
            panel.logs_text = text
            const view = findChild(panel, "LogLineRow").item
            const field = findChild(view, "field")
            view.contentY = view.contentHeight - view.height
            view.contentX = view.contentWidth - view.width
            waitForRendering(view)

            const selects = (word) => {
                const at = text.lastIndexOf(word)
                const from = field.positionToRectangle(at)
                const to = field.positionToRectangle(at + word.length)
                field.deselect()
                mousePress(field, from.x + 1, from.y + from.height / 2)
                for (let step = 1; step <= 4; ++step)
                    mouseMove(field, from.x + 1 + (to.x - from.x) * step / 4, from.y + from.height / 2)
                mouseRelease(field, to.x + 1, to.y + to.height / 2)
                compare(field.selectedText, word)
            }
            selects("wide end")
            view.contentX = 0
            waitForRendering(view)
            selects("line 499")
        }

        function test_copy_and_close_raise_one_signal_per_click() {
            const panel = made({})
            const seen = []
            panel.copy.connect(() => seen.push("copy"))
            panel.close.connect(() => seen.push("close"))
            mouseClick(findChild(panel, "copy_button"))
            mouseClick(findChild(panel, "close_button"))
            compare(seen, ["copy", "close"])
            // The buttons sit at the header's right end, 8 apart, 12 from the edge.
            const body = findChild(panel, "body")
            const close = findChild(panel, "close_button").mapToItem(body, 0, 0)
            const copy = findChild(panel, "copy_button").mapToItem(body, 0, 0)
            compare([close.x, close.y, copy.x], [body.width - 12 - 34, 12, body.width - 12 - 34 - 8 - 34])
        }
    }
}
