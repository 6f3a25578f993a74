import QtQuick
import QtQuick.Shapes
import Korvo.Launcher

// The launcher's progress spinner: a faint accent ring and a 270° arc that turns clockwise once
// per 1100 ms, for as long as the indicator exists. The phase follows the animation clock, so
// the indicator draws frames only while it exists.
Item {
    id: root
    property real size: 48
    // Milliseconds of the animation clock; only its remainder of 1100 counts.
    property real tick

    implicitWidth: size
    implicitHeight: size

    readonly property real radius: size * 0.5 - 2
    readonly property real phase: (tick % 1100) / 1100
    readonly property point arc_start: point_at(-360 * phase)
    readonly property point arc_end: point_at(-360 * (phase + 0.75))

    // Angle 0 is the top of the circle; decreasing angles run clockwise on screen.
    function point_at(degrees) {
        const a = degrees * 0.017453292519943295
        return Qt.point(size * 0.5 - radius * Math.sin(a), size * 0.5 - radius * Math.cos(a))
    }

    NumberAnimation on tick {
        objectName: "clock"
        from: 0
        to: 1100
        duration: 1100
        loops: Animation.Infinite
    }

    Rectangle {
        width: root.size
        height: root.size
        radius: root.size * 0.5
        color: "transparent"
        border.width: 4
        border.color: ColourRules.with_alpha(Theme.accent_color, 0.18)
    }

    SmoothShape {
        width: root.size
        height: root.size
        ShapePath {
            fillColor: "transparent"
            strokeColor: Theme.accent_color
            strokeWidth: 4
            capStyle: ShapePath.FlatCap
            startX: root.arc_start.x
            startY: root.arc_start.y
            PathArc {
                x: root.arc_end.x
                y: root.arc_end.y
                radiusX: root.radius
                radiusY: root.radius
                useLargeArc: true
                direction: PathArc.Clockwise
            }
        }
    }
}
