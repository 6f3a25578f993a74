import QtQuick
import QtTest
import Korvo.Launcher
import KorvoTest

// Grabs come without alpha: the icons sit on magenta, which shows wherever they paint nothing.
Rectangle {
    id: stage
    width: 400
    height: 400
    color: "#ff00ff"

    Component {
        id: icon_component
        AppIcon {
            x: 148
            y: 148
        }
    }
    // An app's picture, wider than high, as an image URL.
    Component {
        id: picture_component
        Rectangle {
            width: 40
            height: 20
            color: "#00ff00"
        }
    }

    LauncherTestCase {
        name: "AppIcon"

        // A test that fills the image globals leaves them empty again for the next.
        function cleanup() {
            TestImages.clear()
            Theme.ui_scale = 1
        }

        readonly property var layer_names: ["AppIconLayerA", "AppIconLayerB", "AppIconSquircleA", "AppIconLayerD",
            "AppIconLayerC", "AppIconSquircleB", "AppIconGlyph", "AppIconInitial"]

        function part(icon, name) {
            const found = findChild(icon, name)
            verify(found, name)
            return found
        }
        function live_layers(icon) {
            return layer_names.filter(name => part(icon, name).active)
        }
        function near(actual, expected, tolerance) {
            return Math.abs(actual - expected) <= (tolerance === undefined ? 1e-6 : tolerance)
        }
        // Waits for the property to reach the value; the milliseconds since `start`, taken just
        // before the change that started it.
        function time_to(object, property, value, start) {
            tryVerify(() => near(object[property], value), 3000, property + " reaches " + value)
            return Date.now() - start
        }
        function test_the_three_pictures_data() {
            return [
                { tag: "image", has_image: true, glyph_mode: false, live: ["AppIconLayerA", "AppIconLayerB"] },
                { tag: "image, glyph mode", has_image: true, glyph_mode: true, live: ["AppIconLayerA", "AppIconLayerB"] },
                { tag: "letter", has_image: false, glyph_mode: false,
                  live: ["AppIconSquircleA", "AppIconLayerD", "AppIconLayerC", "AppIconInitial"] },
                { tag: "glyph", has_image: false, glyph_mode: true,
                  live: ["AppIconSquircleA", "AppIconLayerD", "AppIconLayerC", "AppIconSquircleB", "AppIconGlyph"] },
            ]
        }
        function test_the_three_pictures(data) {
            const icon = createTemporaryObject(icon_component, stage, { text: "K" })
            icon.has_image = data.has_image
            icon.glyph_mode = data.glyph_mode
            // The set is replaced in one step, before anything is drawn.
            compare(live_layers(icon), data.live)
            for (const name of data.live) {
                const layer = part(icon, name)
                compare(Qt.rect(layer.x, layer.y, layer.width, layer.height), Qt.rect(0, 0, 104, 104), name)
            }
        }

        function test_a_letter_tile_of_the_default_accent() {
            const icon = createTemporaryObject(icon_component, stage, { text: "K" })
            // #3ea6ff is at full value: brightened it stays, darkened by 0.18 it is 216 / 255.
            compare(icon.tile_light, Qt.color("#3ea6ff"))
            compare(icon.tile_dark, Qt.color("#348cd8"))
            verify(near(icon.shade_opacity, 1 - 216 / 255), icon.shade_opacity)
            verify(near(part(icon, "AppIconLayerD").item.opacity, 0.153, 0.0005))
            const letter = part(icon, "AppIconInitial").item
            compare(letter.text, "K")
            compare(letter.font.family, "Korvo Manrope")
            fuzzyCompare(drawn_text_size(letter), 41.6, 1e-6)  // 104 x 0.4, not rounded
            compare(letter.color, Qt.color("white"))

            const image = grabImage(icon)
            compare(image.pixel(0, 0), "#ff00ff")
            compare(image.pixel(103, 103), "#ff00ff")
            compare(image.pixel(52, 8), "#3ea6ff")
            // White strokes of the letter at the centre.
            let white = 0
            for (let x = 40; x < 64; ++x)
                if (Qt.colorEqual(image.pixel(x, 52), "#ffffff")) ++white
            verify(white > 0)
        }

        function test_a_glyph_tile() {
            const icon = createTemporaryObject(icon_component, stage, { glyph_mode: true, text: "search" })
            compare(icon.tile_light, Qt.color("#2e333e"))
            verify(near(icon.shade_opacity, 0.3226, 0.0001), icon.shade_opacity)
            const glyph = part(icon, "AppIconGlyph").item
            compare(glyph.icon, "search")
            compare(glyph.size, 52)
            compare(glyph.colour, ColourRules.brightened(Theme.accent_color, 0.4))
            const path = findChild(glyph, "glyph")
            compare(Qt.point(path.x, path.y), Qt.point(26, 26))
            const outline = part(icon, "AppIconSquircleB").item
            compare(outline.stroke_color, Qt.color("#373d49"))
            compare(outline.stroke_width, 1)
        }

        function test_a_black_accent_has_no_shade() {
            const icon = createTemporaryObject(icon_component, stage, { accent: "black" })
            compare(icon.tile_light, Qt.color("black"))
            compare(icon.shade_opacity, 0)
        }

        function test_an_image_is_fitted_under_its_sheen() {
            // 40 x 20 green.
            const icon = createTemporaryObject(icon_component, stage, { has_image: true, image: TestImages.picture() })
            const layer = part(icon, "AppIconLayerA").item
            tryCompare(layer, "status", Image.Ready)
            compare(layer.fillMode, Image.PreserveAspectFit)
            const image = grabImage(icon)
            // 40 x 20 fitted into 104: bands of 26 above and below, where only the sheen lies.
            compare(image.pixel(52, 52), "#00ff00")
            compare(image.pixel(2, 52), "#00ff00")
            compare(image.pixel(52, 10), "#ff00ff")
            compare(image.pixel(52, 93), "#ff00ff")
            // An empty image shows only the sheen over nothing.
            icon.image = ""
            compare(live_layers(icon), ["AppIconLayerA", "AppIconLayerB"])
            compare(grabImage(icon).pixel(52, 52), "#ff00ff")
        }

        function test_highlighting_grows_the_tile_and_shows_glow_and_ring() {
            TestImages.fill()
            const icon = createTemporaryObject(icon_component, stage, { accent: "#00ff00" })
            const glow = part(icon, "glow")
            const ring = part(icon, "focus_ring")
            compare(glow.opacity, 0)
            compare(ring.opacity, 0)
            compare(glow.source, "")

            const start = Date.now()
            icon.highlighted = true
            verify(icon.tile_size < 111.28, "animated, not set")
            const ring_time = time_to(ring, "opacity", 1, start)
            verify(ring_time >= 120, ring_time)
            tryVerify(() => near(icon.tile_size, 111.28), 3000)
            tryVerify(() => near(glow.opacity, 0.36), 3000)
            tryVerify(() => near(icon.tile_offset, -3.64), 3000)
            const tile = part(icon, "tile")
            compare(Qt.rect(tile.x, tile.y, tile.width, tile.height), Qt.rect(-3.64, -3.64, 111.28, 111.28))
            compare(Qt.rect(ring.x, ring.y, ring.width, ring.height), Qt.rect(-6.265, -6.265, 116.53, 116.53))
            // The glow: 2.9 tiles, the sprite tinted with the accent, centred on the box.
            verify(near(glow.width, 111.28 * 2.9))
            verify(String(glow.source).endsWith("/tinted/00ff00"), glow.source)
            tryCompare(glow, "status", Image.Ready)
            // Left of the tile, inside the glow: the magenta turns towards the accent's green.
            const seen = grabImage(stage).pixel(138, 200)
            verify(seen.g > 0.04 && seen.r < 0.96 && seen.b < 0.96, seen)

            const back_start = Date.now()
            icon.highlighted = false
            const back = time_to(icon, "tile_size", 104, back_start)
            verify(back >= 200, back)
            tryVerify(() => near(glow.opacity, 0), 3000)
            tryVerify(() => near(ring.opacity, 0), 3000)
            tryCompare(glow, "source", "")
        }

        function test_the_tile_grows_over_the_motion_duration() {
            const icon = createTemporaryObject(icon_component, stage, { highlighted: false })
            const start = Date.now()
            icon.highlighted = true
            const taken = time_to(icon, "tile_size", 111.28, start)
            verify(taken >= 230, taken)
            icon.motion_duration = 0
            icon.highlighted = false
            verify(near(icon.tile_size, 104))
        }

        function test_dimming_fades_the_tile_alone() {
            TestImages.fill()
            const icon = createTemporaryObject(icon_component, stage, { highlighted: true })
            const tile = part(icon, "tile")
            const shadow = part(icon, "shadow")
            const glow = part(icon, "glow")
            const ring = part(icon, "focus_ring")
            tryVerify(() => near(glow.opacity, 0.36) && near(ring.opacity, 1), 3000)
            const start = Date.now()
            icon.dimmed = true
            const taken = time_to(tile, "opacity", 0.4, start)
            verify(taken >= 120, taken)
            compare(shadow.opacity, 0.58)
            verify(near(glow.opacity, 0.36))
            compare(ring.opacity, 1)
            icon.dimmed = false
            tryVerify(() => near(tile.opacity, 1), 3000)
        }

        function test_the_sprites_as_the_start_up_sets_them() {
            const icon = createTemporaryObject(icon_component, stage)
            const shadow = part(icon, "shadow")
            const glow = part(icon, "glow")
            // Before: the default scale, and neither shadow nor glow draws.
            compare(IconShadow.scale, 1.5)
            verify(near(shadow.width, 156))
            compare(shadow.source, "")
            icon.highlighted = true
            // The offset follows the growing tile: settled, the ring is centred again.
            tryVerify(() => near(glow.opacity, 0.36) && near(icon.tile_offset, -3.64), 3000)
            compare(glow.source, "")
            const before = grabImage(stage)
            compare(before.pixel(200, 262), "#ff00ff")  // under the tile, where the shadow falls
            compare(before.pixel(138, 200), "#ff00ff")  // beside it, in the glow

            icon.highlighted = false
            tryVerify(() => near(icon.tile_size, 104) && near(glow.opacity, 0), 3000)
            TestImages.fill()
            compare(IconShadow.scale, 1.6)
            // (104 - 166.4) / 2, and 13 lower at size 104.
            verify(near(shadow.x, -31.2, 1e-4) && near(shadow.y, -18.2, 1e-4) && near(shadow.width, 166.4, 1e-4), shadow.y)
            verify(String(shadow.source).startsWith("image://korvo/"))
            tryCompare(shadow, "status", Image.Ready)
            verify(!Qt.colorEqual(grabImage(stage).pixel(200, 262), "#ff00ff"))
        }

        function test_size_zero() {
            const icon = createTemporaryObject(icon_component, stage, { size: 0, highlighted: true })
            const ring = part(icon, "focus_ring")
            compare(icon.tile_size, 0)
            compare(part(icon, "shadow").width, 0)
            compare(part(icon, "glow").width, 0)
            compare(part(icon, "tile").width, 0)
            tryVerify(() => near(ring.opacity, 1), 3000)
            compare(Qt.rect(ring.x, ring.y, ring.width, ring.height), Qt.rect(-2.625, -2.625, 5.25, 5.25))
        }
    }
}
