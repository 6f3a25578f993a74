import QtQuick
import QtQuick.Shapes
import Korvo.Launcher

// A rounded card filled with one of the Theme's gradients at its angle, laid out as CSS lays a
// linear gradient: along the line through the centre at the angle (clockwise from "to top"),
// as long as the card's extent on that line, so its ends meet the far corners. The border is
// drawn over the fill's edge, so the fill needs no smoothing of its own.
Item {
    id: card
    property var fill: Theme.surface_gradient
    property real radius: 0
    property color border_colour: "transparent"
    property real border_width: 0

    readonly property real angle: fill ? fill.angle * Math.PI / 180 : Math.PI
    readonly property real along_x: Math.sin(angle)
    readonly property real along_y: -Math.cos(angle)
    readonly property real half_length: (Math.abs(width * along_x) + Math.abs(height * along_y)) / 2
    readonly property real corner: Math.max(0, Math.min(radius, width / 2, height / 2))

    Shape {
        objectName: "fill"
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            strokeWidth: 0
            fillGradient: LinearGradient {
                x1: card.width / 2 - card.along_x * card.half_length
                y1: card.height / 2 - card.along_y * card.half_length
                x2: card.width / 2 + card.along_x * card.half_length
                y2: card.height / 2 + card.along_y * card.half_length
                GradientStop { position: 0; color: card.fill ? card.fill.start : "transparent" }
                GradientStop { position: 1; color: card.fill ? card.fill.end : "transparent" }
            }
            startX: card.corner
            startY: 0
            PathLine { x: card.width - card.corner; y: 0 }
            PathArc { x: card.width; y: card.corner; radiusX: card.corner; radiusY: card.corner }
            PathLine { x: card.width; y: card.height - card.corner }
            PathArc { x: card.width - card.corner; y: card.height; radiusX: card.corner; radiusY: card.corner }
            PathLine { x: card.corner; y: card.height }
            PathArc { x: 0; y: card.height - card.corner; radiusX: card.corner; radiusY: card.corner }
            PathLine { x: 0; y: card.corner }
            PathArc { x: card.corner; y: 0; radiusX: card.corner; radiusY: card.corner }
        }
    }
    Rectangle {
        objectName: "border"
        anchors.fill: parent
        color: "transparent"
        radius: card.radius
        border.width: card.border_width
        border.color: card.border_colour
    }
}
