import QtQuick
import QtQuick.Shapes
import QtTest
import Korvo.Launcher

// Grabs come without alpha: the icons are drawn over black, and what is still black is unpainted.
Rectangle {
    id: stage
    width: 200
    height: 200
    color: "black"

LauncherTestCase {
    id: test
    name: "MaterialIcon"

    Component {
        id: icon_component
        MaterialIcon {}
    }
    // The outline as the asset gives it, drawn by Qt's own path parser in the 960-unit grid.
    Component {
        id: reference_component
        Item {
            property string outline
            width: 48
            height: 48
            Shape {
                y: 48
                antialiasing: true
                ShapePath {
                    scale: Qt.size(48 / 960, 48 / 960)
                    fillColor: Theme.icon_color
                    strokeWidth: -1
                    strokeColor: "transparent"
                    PathSvg { path: outline }
                }
            }
        }
    }

    function outlines() {
        const request = new XMLHttpRequest()
        request.open("GET", Qt.resolvedUrl("../../assets/material-symbols/icons.json"), false)
        request.send()
        return JSON.parse(request.responseText)
    }

    function painted_pixels(image, width, height) {
        let count = 0
        for (let y = 0; y < height; ++y)
            for (let x = 0; x < width; ++x)
                if (!Qt.colorEqual(image.pixel(x, y), "black"))
                    ++count
        return count
    }

    function largest_difference(a, b, width, height) {
        let largest = 0
        for (let y = 0; y < height; ++y) {
            for (let x = 0; x < width; ++x) {
                const p = a.pixel(x, y), q = b.pixel(x, y)
                largest = Math.max(largest, Math.abs(p.r - q.r), Math.abs(p.g - q.g), Math.abs(p.b - q.b))
            }
        }
        return largest
    }

    function test_every_name_draws_its_own_outline() {
        const table = outlines()
        const names = Object.keys(table)
        compare(names.length, 42)
        const images = []
        const icon = createTemporaryObject(icon_component, stage, { size: 48, height: 48 })
        const reference = createTemporaryObject(reference_component, stage, { x: 60 })
        for (const name of names) {
            icon.icon = name
            reference.outline = table[name]
            const image = grabImage(icon)
            verify(painted_pixels(image, 48, 48) > 48, name + " paints")
            verify(largest_difference(image, grabImage(reference), 48, 48) < 0.1, name + " follows its outline")
            images.push(image)
        }
        for (let i = 0; i < images.length; ++i)
            for (let j = i + 1; j < images.length; ++j)
                verify(!images[i].equals(images[j]), names[i] + " differs from " + names[j])
    }

    function test_other_names_paint_nothing_and_keep_the_box_data() {
        return [
            { tag: "upper-case first letter", icon: "Home" },
            { tag: "leading blank", icon: " home" },
            { tag: "empty", icon: "" },
            { tag: "a Material Symbols name outside the table", icon: "mobile" },
        ]
    }
    function test_other_names_paint_nothing_and_keep_the_box(data) {
        const icon = createTemporaryObject(icon_component, stage, { icon: data.icon, size: 30, height: 30 })
        compare(icon.width, 30)
        compare(icon.height, 30)
        compare(painted_pixels(grabImage(icon), 30, 30), 0)
    }

    function test_the_glyph_square_is_centred_in_the_box() {
        const icon = createTemporaryObject(icon_component, stage, { icon: "check", size: 15, width: 22, height: 22 })
        const glyph = findChild(icon, "glyph")
        compare(Qt.rect(glyph.x, glyph.y, glyph.width, glyph.height), Qt.rect(3.5, 3.5, 15, 15))
        const unset = createTemporaryObject(icon_component, stage, { icon: "check", size: 15, height: 15 })
        compare(unset.width, 15)
        compare(findChild(unset, "glyph").x, 0)
    }

    // "stop" is a solid square from 280 to 680 of the grid: 14 to 34 at size 48.
    function test_a_solid_colour_and_a_gradient_fill_the_glyph() {
        const solid = createTemporaryObject(icon_component, stage, { icon: "stop", size: 48, height: 48 })
        const plain = grabImage(solid)
        compare(plain.pixel(24, 24), Theme.icon_color)
        compare(plain.pixel(5, 5), "#000000")

        const gradient = Qt.createQmlObject(`
            import QtQuick
            import QtQuick.Shapes
            LinearGradient {
                x1: 0; y1: 14; x2: 0; y2: 34
                GradientStop { position: 0; color: "#ff0000" }
                GradientStop { position: 1; color: "#0000ff" }
            }`, solid)
        solid.colour = gradient
        const shaded = grabImage(solid)
        const top = shaded.pixel(24, 15), bottom = shaded.pixel(24, 33)
        verify(top.r > 0.9 && top.b < 0.1, "red at the top: " + top)
        verify(bottom.b > 0.9 && bottom.r < 0.1, "blue at the bottom: " + bottom)
        compare(shaded.pixel(5, 5), "#000000")
    }
}
}
