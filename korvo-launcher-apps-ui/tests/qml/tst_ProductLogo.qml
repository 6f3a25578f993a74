import QtQuick
import QtTest
import Korvo.Launcher

// Grabs come without alpha: the logo is drawn over magenta, which shows wherever it paints nothing.
Rectangle {
    id: stage
    width: 200
    height: 100
    color: "#ff00ff"

    Component {
        id: logo_component
        ProductLogo {}
    }

    LauncherTestCase {
        name: "ProductLogo"

        function test_the_corners_stay_transparent_data() {
            return [
                { tag: "rail, full", size: 34, compact: false },
                { tag: "settings header, full", size: 64, compact: false },
                { tag: "rail, compact", size: 34, compact: true },
                { tag: "settings header, compact", size: 64, compact: true },
            ]
        }
        function test_the_corners_stay_transparent(data) {
            const logo = createTemporaryObject(logo_component, stage, { size: data.size, compact: data.compact })
            compare(Qt.size(logo.width, logo.height), Qt.size(data.size, data.size))
            const image = grabImage(logo)
            const last = data.size - 1
            for (const [x, y] of [[0, 0], [last, 0], [0, last], [last, last], [1, 1], [last - 1, 1]])
                compare(image.pixel(x, y), "#ff00ff", x + "," + y)
            // The top band at the top, the bottom band at the bottom.
            compare(image.pixel(data.size / 2, 1), "#37c2fd")
            compare(image.pixel(data.size / 2, last - 1), "#006edd")
        }

        function test_compact_switches_the_document_and_keeps_the_size() {
            const logo = createTemporaryObject(logo_component, stage, { size: 64 })
            const full = grabImage(logo)
            logo.compact = true
            compare(Qt.size(logo.width, logo.height), Qt.size(64, 64))
            const compact = grabImage(logo)
            verify(!full.equals(compact))
            logo.compact = false
            verify(full.equals(grabImage(logo)))
        }
    }
}
