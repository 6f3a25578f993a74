import QtQuick
import QtTest
import Korvo.Launcher

// Grabs come without alpha: the indicator is drawn over black, so the track's blue channel is
// its alpha byte.
Rectangle {
    id: stage
    width: 120
    height: 120
    color: "black"

    Component {
        id: indicator_component
        BusyIndicator {}
    }

    LauncherTestCase {
        id: test
        name: "BusyIndicator"

        readonly property color accent: "#3ea6ff"

        function frozen(properties) {
            const indicator = createTemporaryObject(indicator_component, stage, properties)
            findChild(indicator, "clock").stop()
            return indicator
        }

        // The pixel under the point at `degrees` clockwise from the top, `r` from the centre.
        function pixel_at(image, centre, r, degrees) {
            const a = degrees * Math.PI / 180
            return image.pixel(Math.floor(centre + r * Math.sin(a)), Math.floor(centre - r * Math.cos(a)))
        }

        function is_accent(p) {
            return Qt.colorEqual(p, accent)
        }
        function is_track(p) {
            return Math.round(p.b * 255) === 45 && Math.round(p.g * 255) === 29 && Math.round(p.r * 255) === 11
        }

        function test_the_ring_and_the_arc_at_a_fixed_tick_data() {
            // The arc starts at `start` degrees clockwise from the top and runs 270° on.
            return [
                { tag: "tick 0", size: 48, tick: 0, start: 0 },
                { tag: "tick 275", size: 48, tick: 275, start: 90 },
                { tag: "tick 1100 is tick 0", size: 48, tick: 1100, start: 0 },
                { tag: "size 52", size: 52, tick: 0, start: 0 },
            ]
        }
        function test_the_ring_and_the_arc_at_a_fixed_tick(data) {
            const indicator = frozen({ size: data.size })
            indicator.tick = data.tick
            compare(indicator.width, data.size)
            const image = grabImage(indicator)
            const centre = data.size / 2, r = data.size / 2 - 2
            for (let d = 5; d < 360; d += 10) {
                const on_arc = (d - data.start + 360) % 360 < 270
                const p = pixel_at(image, centre, r, d)
                verify(on_arc ? is_accent(p) : is_track(p), d + "°: " + p)
                // The band is 4 wide around the centre line; inside and outside it, nothing.
                compare(pixel_at(image, centre, r - 3.5, d), "#000000")
            }
            // The stroke's ends: just past them the gap, just before them the arc.
            verify(is_accent(pixel_at(image, centre, r, data.start + 4)))
            verify(is_track(pixel_at(image, centre, r, data.start - 4)))
            verify(is_accent(pixel_at(image, centre, r, data.start + 266)))
            verify(is_track(pixel_at(image, centre, r, data.start + 274)))
        }

        function test_tick_1100_draws_tick_0() {
            const indicator = frozen({ size: 48 })
            const first = grabImage(indicator)
            indicator.tick = 1100
            verify(first.equals(grabImage(indicator)))
            indicator.tick = 550
            verify(!first.equals(grabImage(indicator)))
        }

        function test_the_animation_clock_turns_it() {
            const indicator = createTemporaryObject(indicator_component, stage)
            const start = indicator.tick
            tryVerify(() => indicator.tick !== start, 2000)
            verify(indicator.tick >= 0 && indicator.tick < 1100)
        }
    }
}
