import QtQuick
import QtTest
import Korvo.Launcher

// The confirmation and error dialogs as components, at the window sizes the root gives them.
Rectangle {
    id: stage
    width: 1920
    height: 1000
    color: "black"

    Component {
        id: confirm_component
        ConfirmDialog { width: 1280; height: 800 }
    }
    Component {
        id: error_component
        ErrorDialog { width: 1280; height: 800 }
    }
    // A dialog over white, where its shadow can be measured.
    Component {
        id: lit_component
        Rectangle {
            property alias kind: place.sourceComponent
            readonly property Item dialog: place.item
            width: 1280
            height: 800
            color: "white"
            Loader { id: place }
        }
    }
    Component {
        id: archive_component
        DiagnosticArchiveDialog {
            width: 1280
            height: 800
            creating: false
            archive_path: "/tmp/korvo-diagnostics.tar.zst"
        }
    }

    LauncherTestCase {
        id: test
        name: "Dialogs"

        function made(kind, properties) {
            const dialog = createTemporaryObject(kind === "confirm" ? confirm_component : error_component, stage, properties)
            waitForItemPolished(findChild(dialog, "column"))
            return dialog
        }
        function rect_of(dialog, name) {
            const item = findChild(dialog, name)
            const at = item.mapToItem(dialog, 0, 0)
            return Qt.rect(at.x, at.y, item.width, item.height)
        }
        function badge(dialog, name) {
            const place = findChild(dialog, name)
            return place === null ? undefined : place.item
        }

        function test_the_card_width_follows_the_window_data() {
            return [
                { tag: "confirm 300", kind: "confirm", width: 300, card: 260 },
                { tag: "confirm 500", kind: "confirm", width: 500, card: 460 },
                { tag: "confirm 1280", kind: "confirm", width: 1280, card: 460 },
                { tag: "error 500", kind: "error", width: 500, card: 460 },
                { tag: "error 1920", kind: "error", width: 1920, card: 480 },
            ]
        }
        function test_the_card_width_follows_the_window(data) {
            const dialog = made(data.kind, { width: data.width, height: 800, message: "Short." })
            const card = rect_of(dialog, "card")
            compare(card.width, data.card)
            compare(card.x, (data.width - data.card) / 2)
            for (const part of ["icon_row", "title", "message", "buttons"]) {
                compare(rect_of(dialog, part).x, card.x + 32, part)
                compare(rect_of(dialog, part).width, data.card - 64, part)
            }
            compare(rect_of(dialog, "icon_disc"), Qt.rect(card.x + 32 + (data.card - 124) / 2, card.y + 32, 60, 60))
            compare(rect_of(dialog, "backdrop"), Qt.rect(0, 0, data.width, 800))
        }

        // The card's column: 32 over the icon row, 18 between the cells, 26 under the buttons.
        // Under each card a blurred shadow of its rounded box, 14 lower: a Gaussian of sigma 15
        // (blur 30) in black at 0.35, so half strength at the moved box's edge and gone 45 below it.
        function test_each_card_casts_a_blurred_shadow_data() {
            return [{ tag: "confirm", kind: confirm_component }, { tag: "error", kind: error_component },
                    { tag: "archive", kind: archive_component }]
        }
        function test_each_card_casts_a_blurred_shadow(data) {
            const lit = createTemporaryObject(lit_component, stage, { kind: data.kind })
            const dialog = lit.dialog
            waitForRendering(dialog)
            const card = rect_of(dialog, "card")
            const image = grabImage(lit)
            const red = (x, y) => Qt.color(image.pixel(x, y)).r * 255
            const under = red(10, 10)
            const erf = x => {
                const t = 1 / (1 + 0.3275911 * Math.abs(x))
                const y = 1 - (((((1.061405429 * t - 1.453152027) * t) + 1.421413741) * t - 0.284496736) * t + 0.254829592) * t * Math.exp(-x * x)
                return x < 0 ? -y : y
            }
            const x = Math.round(card.x + card.width / 2)
            const edge = card.y + card.height + 14
            for (const below of [1, 6, 14, 20, 29, 40, 52, 62]) {
                const y = Math.round(card.y + card.height + below)
                const cover = 0.5 * (1 - erf((y + 0.5 - edge) / (15 * Math.SQRT2)))
                const want = under * (1 - 0.35 * cover)
                verify(Math.abs(red(x, y) - want) <= 3, below + " below: " + red(x, y) + " for " + want)
            }
        }

        function test_a_long_message_grows_the_card_which_stays_centred() {
            const dialog = made("confirm", { title: "Uninstall this app?", message: "Short." })
            const short_height = rect_of(dialog, "card").height
            dialog.message = "This removes the app and all of its data from this device. ".repeat(8)
            waitForItemPolished(findChild(dialog, "column"))
            const card = rect_of(dialog, "card")
            const title = rect_of(dialog, "title")
            const message = rect_of(dialog, "message")
            verify(message.height > 60)
            verify(card.height > short_height)
            compare(card.height, 32 + 60 + 18 + title.height + 18 + message.height + 18 + 48 + 26)
            compare(card.y, (800 - card.height) / 2)
            compare(title.y, card.y + 32 + 60 + 18)
            compare(message.y, title.y + title.height + 18)
            compare(rect_of(dialog, "buttons").y, message.y + message.height + 18)
            compare(findChild(dialog, "message").lineCount > 1, true)
            // The shadow's box follows the card.
            compare(rect_of(dialog, "card_shadow"), card)
        }

        function test_the_destructive_look_switches_together() {
            const dialog = made("confirm", { confirm_label: "Uninstall", desktop_mode: false })
            const look = () => [findChild(dialog, "icon").icon, String(findChild(dialog, "icon").colour),
                                String(findChild(dialog, "icon_disc").color), String(findChild(dialog, "icon_disc").border.color),
                                String(findChild(findChild(dialog, "second_button"), "body").color),
                                String(findChild(findChild(dialog, "second_button"), "label").color),
                                String(badge(dialog, "ConfirmDialogGlyphB").letter_colour)]
            const cancel = () => [String(findChild(findChild(dialog, "first_button"), "body").color),
                                  String(findChild(findChild(dialog, "first_button"), "body").border.color),
                                  String(findChild(findChild(dialog, "first_button"), "label").color)]
            const unchanged = ["#23272f", "#2c313a", "#dde1e8"]
            compare(look(), ["info", "#7cc2ff", "#233ea6ff", "#663ea6ff", "#3ea6ff", "#08131f", "#08131f"])
            compare(cancel(), unchanged)
            dialog.destructive = true
            compare(look(), ["delete", "#e0726d", "#23e0726d", "#66e0726d", "#d8554f", "#f5f7fa", "#f5f7fa"])
            compare(cancel(), unchanged)
            compare(findChild(findChild(dialog, "first_button"), "label").text, "Cancel")
            compare(findChild(findChild(dialog, "second_button"), "label").text, "Uninstall")
        }

        function test_the_error_dialog_has_its_own_heading_icon_and_buttons() {
            const dialog = made("error", { message: "The runtime exited." })
            compare(findChild(dialog, "title").text, "Couldn't start the extension")
            compare(findChild(dialog, "message").text, "The runtime exited.")
            compare(findChild(dialog, "icon").icon, "error")
            compare(String(findChild(dialog, "icon").colour), "#e0726d")
            compare(findChild(findChild(dialog, "first_button"), "label").text, "Close")
            compare(findChild(findChild(dialog, "second_button"), "label").text, "Report a problem")
            compare(String(findChild(findChild(dialog, "second_button"), "body").color), "#3ea6ff")
            // The detail part exists as a place and is never filled.
            const detail = findChild(dialog, "ErrorDialogDetail")
            verify(detail !== null)
            compare(detail.item, null)
        }

        function test_badges_only_on_a_gamepad_data() {
            return [
                { tag: "confirm", kind: "confirm", prefix: "ConfirmDialogGlyph", labels: ["Cancel", "Confirm"] },
                { tag: "error", kind: "error", prefix: "ErrorDialogGlyph", labels: ["Close", "Report a problem"] },
            ]
        }
        function test_badges_only_on_a_gamepad(data) {
            const dialog = made(data.kind, { desktop_mode: true })
            const first = findChild(dialog, "first_button")
            const second = findChild(dialog, "second_button")
            compare(badge(dialog, data.prefix + "A"), null)
            compare(badge(dialog, data.prefix + "B"), null)
            // Alone, each label is centred in its button.
            for (const button of [first, second]) {
                const label = findChild(button, "label")
                compare(label.mapToItem(button, 0, 0).x, (button.width - label.width) / 2)
            }
            compare([findChild(first, "label").text, findChild(second, "label").text], data.labels)

            dialog.desktop_mode = false
            waitForItemPolished(findChild(first, "content"))
            waitForItemPolished(findChild(second, "content"))
            const a = badge(dialog, data.prefix + "A")
            const b = badge(dialog, data.prefix + "B")
            compare([a.glyph, b.glyph], ["B", "A"])
            compare(String(a.letter_colour), "#dde1e8")
            // Badge, 9, label: centred as a group.
            for (const [button, mark] of [[first, a], [second, b]]) {
                const label = findChild(button, "label")
                const start = mark.mapToItem(button, 0, 0).x
                compare(label.mapToItem(button, 0, 0).x, start + 18 + 9)
                compare(start, (button.width - (18 + 9 + label.width)) / 2)
            }
            dialog.desktop_mode = true
            compare(badge(dialog, data.prefix + "A"), null)
        }

        // The buttons share the row; a label wider than its half takes what it needs.
        function test_the_buttons_share_the_row() {
            const dialog = made("confirm", { desktop_mode: true })
            const first = rect_of(dialog, "first_button")
            const second = rect_of(dialog, "second_button")
            compare([first.width, second.width, first.height], [(396 - 12) / 2, (396 - 12) / 2, 48])
            compare(second.x, first.x + first.width + 12)
            dialog.width = 300
            dialog.confirm_label = "Install anyway, I trust where it came from"
            waitForItemPolished(findChild(dialog, "column"))
            const label = findChild(findChild(dialog, "second_button"), "label")
            compare(rect_of(dialog, "second_button").width, label.width)
            compare(rect_of(dialog, "first_button").width + 12 + rect_of(dialog, "second_button").width > 196, true)
        }

        function test_clicks_outside_the_card_answer_and_on_it_do_nothing_data() {
            return [
                { tag: "confirm", kind: "confirm", outside: "cancelled", first: "cancelled", second: "confirmed" },
                { tag: "error", kind: "error", outside: "closed", first: "closed", second: "report_clicked" },
            ]
        }
        function test_clicks_outside_the_card_answer_and_on_it_do_nothing(data) {
            const dialog = made(data.kind, { message: "Something." })
            const seen = []
            for (const name of ["cancelled", "confirmed", "closed", "report_clicked"]) {
                if (dialog[name] !== undefined)
                    dialog[name].connect(() => seen.push(name))
            }
            const card = rect_of(dialog, "card")
            mouseClick(dialog, card.x + 10, card.y + 10)
            mouseClick(dialog, card.x + card.width / 2, card.y + 150)
            compare(seen, [])
            mouseClick(dialog, 10, 10)
            mouseClick(dialog, card.x + card.width + 5, card.y + card.height / 2)
            const first = rect_of(dialog, "first_button")
            const second = rect_of(dialog, "second_button")
            mouseClick(dialog, first.x + first.width / 2, first.y + 24)
            mouseClick(dialog, second.x + second.width / 2, second.y + 24)
            compare(seen, [data.outside, data.outside, data.first, data.second])
        }

        function test_hovering_a_button_fades_it() {
            const dialog = made("confirm", {})
            const button = findChild(dialog, "second_button")
            compare(button.opacity, 1)
            mouseMove(button, 20, 24)
            // Not at once: the fade starts from 1.
            verify(button.opacity > 0.92)
            tryCompare(button, "opacity", 0.92, 1000)
            mouseMove(dialog, 5, 5)
            tryCompare(button, "opacity", 1, 1000)
        }
    }
}
