import QtQuick
import QtTest
import Korvo.Launcher

// The launcher's test case: it runs once the window shows, and any warning fails the running
// test, so a binding that breaks (a missing property, a wrong type) cannot pass unseen. After
// each test the scale is 1 again, whether the test passed or not, so a failure stays its own. A
// test case that declares its own init() calls failOnWarning(/.?/) there itself, and one that
// declares its own cleanup() sets Theme.ui_scale back there.
TestCase {
    when: windowShown
    function init() {
        failOnWarning(/.?/)
    }
    function cleanup() {
        Theme.ui_scale = 1
    }
    // The pixel size a text's glyphs are drawn at on the screen: its font's size times the scale
    // it is drawn at (a LauncherText draws through the text inside it).
    function drawn_text_size(item) {
        const text = item.children.length > 0 && item.children[0].font !== undefined ? item.children[0] : item
        const top = text.mapToItem(null, 0, 0), bottom = text.mapToItem(null, 0, 1000)
        return text.font.pixelSize * (bottom.y - top.y) / 1000
    }
}
