import QtQuick
import QtQuick.Shapes
import Korvo.Launcher

// The tiles' squircle: four cubics through the edge midpoints of a 100 x 100 view box, stretched
// to the item's width and height. Fill and stroke are the user's (none by default). The shape
// reaches past the item by half the stroke and a pixel of antialiasing, so nothing of the
// outline is cut where the shape draws through a layer.
Item {
    id: root
    property color fill_color: "transparent"
    property color stroke_color: "transparent"
    // No stroke at 0.
    property real stroke_width: 0

    SmoothShape {
        id: shape
        readonly property real margin: Math.max(root.stroke_width, 0) / 2 + 1
        function px(v) { return margin + v * root.width / 100 }
        function py(v) { return margin + v * root.height / 100 }

        x: -margin
        y: -margin
        width: root.width + 2 * margin
        height: root.height + 2 * margin
        ShapePath {
            fillColor: root.fill_color
            strokeColor: root.stroke_width > 0 ? root.stroke_color : "transparent"
            strokeWidth: root.stroke_width > 0 ? root.stroke_width : -1
            startX: shape.px(50)
            startY: shape.py(0)
            PathCubic {
                control1X: shape.px(9); control1Y: shape.py(0)
                control2X: shape.px(0); control2Y: shape.py(9)
                x: shape.px(0); y: shape.py(50)
            }
            PathCubic {
                control1X: shape.px(0); control1Y: shape.py(91)
                control2X: shape.px(9); control2Y: shape.py(100)
                x: shape.px(50); y: shape.py(100)
            }
            PathCubic {
                control1X: shape.px(91); control1Y: shape.py(100)
                control2X: shape.px(100); control2Y: shape.py(91)
                x: shape.px(100); y: shape.py(50)
            }
            PathCubic {
                control1X: shape.px(100); control1Y: shape.py(9)
                control2X: shape.px(91); control2Y: shape.py(0)
                x: shape.px(50); y: shape.py(0)
            }
        }
    }
}
