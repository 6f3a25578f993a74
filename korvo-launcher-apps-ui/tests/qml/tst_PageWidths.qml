import QtQuick
import QtTest
import Korvo.Launcher

// The App Stores, Extensions and Settings pages sized as the window sizes them beside the logs
// panel: from their own implicit width, the narrowest each lays out in. Made that way, a page
// settles at that width without a binding loop (a warning fails the case).
Rectangle {
    id: stage
    width: 1000
    height: 800
    color: "black"
    property string file: ""

    // The page stack beside the panel's 481 px in a 704 px window with the rail at 223.
    Item {
        id: stack
        width: Math.max(0, Math.min(place.implicitWidth, 481))
        height: 700
        Loader {
            id: place
            anchors.fill: parent
            active: stage.file !== ""
            source: stage.file
        }
    }

    LauncherTestCase {
        name: "PageWidths"

        function test_a_page_sized_from_its_narrowest_settles_there_data() {
            return [
                { tag: "App Stores", file: "RootAppStoresPage.qml" },
                { tag: "Extensions", file: "RootExtensionsPage.qml" },
                { tag: "Settings", file: "SettingsPageHost.qml" },
            ]
        }
        function test_a_page_sized_from_its_narrowest_settles_there(data) {
            stage.file = "qrc:/Korvo/Launcher/" + data.file
            waitForRendering(stage)
            verify(place.implicitWidth > 64, data.tag + " " + place.implicitWidth)
            compare(stack.width, place.implicitWidth)
            stage.file = ""
        }
    }
}
