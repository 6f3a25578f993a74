import QtQuick
import QtTest

// The launcher's test case: it runs once the window shows, and any warning fails the running
// test, so a binding that breaks (a missing property, a wrong type) cannot pass unseen. A test
// case that declares its own init() calls failOnWarning(/.?/) there itself.
TestCase {
    when: windowShown
    function init() {
        failOnWarning(/.?/)
    }
}
