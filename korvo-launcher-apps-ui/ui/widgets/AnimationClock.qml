pragma Singleton
import QtQuick

// The UI's one animation clock, in milliseconds: what moves by it moves in step. It runs, one
// step per frame, only while something reads it; each reader counts itself in `readers` while
// it exists.
QtObject {
    id: clock
    property int readers: 0
    property real time: 0
    readonly property FrameAnimation frames: FrameAnimation {
        running: clock.readers > 0
        onTriggered: clock.time += frameTime * 1000
    }
}
