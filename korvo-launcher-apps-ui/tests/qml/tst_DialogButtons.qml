import QtQuick
import QtQuick.Layouts
import QtTest
import Korvo.Launcher

Rectangle {
    id: stage
    width: 400
    height: 200
    color: "black"

    Component {
        id: primary_component
        DialogPrimaryButton { width: 160; height: 40 }
    }
    Component {
        id: secondary_component
        DialogSecondaryButton { width: 160; height: 40 }
    }

    LauncherTestCase {
        id: test
        name: "DialogButtons"

        function made(kind, properties) {
            return createTemporaryObject(kind === "primary" ? primary_component : secondary_component, stage, properties)
        }
        function layers(button) {
            return [findChild(button, "enabled_layer").opacity, findChild(button, "interaction_layer").opacity]
        }

        function test_the_two_kinds_differ_only_in_colours() {
            const primary = made("primary", { text: "Open folder" })
            const secondary = made("secondary", { text: "Copy path" })
            const a = findChild(primary, "body")
            const b = findChild(secondary, "body")
            compare(a.color, Qt.color("#3ea6ff"))
            compare(a.border.width, 0)
            compare(findChild(primary, "label").color, Qt.color("#08131f"))
            compare(b.color, Qt.color("transparent"))
            compare(b.border.width, 1)
            compare(b.border.color, Qt.color("#2c313a"))
            compare(findChild(secondary, "label").color, Qt.color("#3ea6ff"))
            for (const body of [a, b])
                compare(body.radius, 13)
        }

        // Pressed wins over hovered; a release over the button clicks once and leaves it hovered.
        function test_hover_press_and_click() {
            const button = made("primary", { text: "Retry" })
            const clicks = createTemporaryObject(spy_component, test, { target: button })
            compare(layers(button), [1, 1])
            mouseMove(button, 80, 20)
            compare(layers(button), [1, 0.92])
            mousePress(button, 80, 20)
            compare(layers(button), [1, 0.85])
            compare(clicks.count, 0)
            mouseRelease(button, 80, 20)
            compare(clicks.count, 1)
            compare(layers(button), [1, 0.92])
            mouseMove(stage, 300, 150)
            compare(layers(button), [1, 1])
            compare(findChild(button, "touch").cursorShape, Qt.PointingHandCursor)
        }

        function test_a_disabled_button_stays_dim_and_never_clicks() {
            const button = made("secondary", { text: "Retry", enabled: false })
            const clicks = createTemporaryObject(spy_component, test, { target: button })
            compare(layers(button), [0.38, 1])
            mouseMove(button, 80, 20)
            mousePress(button, 80, 20)
            compare(layers(button), [0.38, 1])
            mouseRelease(button, 80, 20)
            mouseClick(button, 80, 20)
            compare(clicks.count, 0)
        }

        function test_the_sizes_reported_to_a_layout_data() {
            return [
                { tag: "primary", kind: "primary", compact: false, width: 40, height: 40, font: 14 },
                { tag: "primary, compact", kind: "primary", compact: true, width: 28, height: 32, font: 12.5 },
                { tag: "secondary", kind: "secondary", compact: false, width: 40, height: 40, font: 14 },
                { tag: "secondary, compact", kind: "secondary", compact: true, width: 28, height: 32, font: 12.5 },
            ]
        }
        function test_the_sizes_reported_to_a_layout(data) {
            for (const scale of [1, 2]) {
                Theme.ui_scale = scale
                const button = made(data.kind, { text: "", compact: data.compact })
                compare(button.Layout.minimumWidth, data.width, "scale " + scale)
                compare(button.Layout.minimumHeight, data.height, "scale " + scale)
                fuzzyCompare(drawn_text_size(findChild(button, "label")), data.font * scale, 1e-6)
                compare(findChild(button, "label").x, data.width / 2, "scale " + scale)
                compare(findChild(button, "body").radius, 13)
            }
        }

        function test_a_secondary_minimum_width_is_its_own() {
            const button = made("secondary", { text: "A rather long label", min_width: 116 })
            compare(button.Layout.minimumWidth, 116)
            button.text = ""
            compare(button.Layout.minimumWidth, 116)
        }

        // The label runs from the left padding to the right one at the button's full height.
        function test_the_label_is_centred_and_a_long_one_is_clipped() {
            const button = made("primary", { text: "Open" })
            const label = findChild(button, "label")
            compare(Qt.rect(label.x, label.y, label.width, label.height), Qt.rect(20, 0, 120, 40))
            compare(label.horizontalAlignment, Text.AlignHCenter)
            compare(label.verticalAlignment, Text.AlignVCenter)
            button.height = 64
            compare(label.height, 64)

            button.text = "A label far longer than the hundred and twenty pixels it is given"
            button.compact = true
            compare([label.x, label.width], [14, 132])
            verify(label.implicitWidth > label.width)
            verify(label.clip)
            compare(label.elide, Text.ElideNone)
            compare(label.truncated, false)
            // Still centred, so the clip cuts both of its ends, not only the last.
            compare(label.horizontalAlignment, Text.AlignHCenter)
        }

        Component {
            id: spy_component
            SignalSpy { signalName: "clicked" }
        }
    }
}
