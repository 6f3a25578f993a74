import QtQuick
import QtQuick.Shapes

// The bar at the rail's left edge beside the entry of the page shown: 3 × 24 in the accent, its
// two right corners rounded by 3. A path, so its straight edges stay sharp on both renderers.
SmoothShape {
    width: 3
    height: 24

    ShapePath {
        fillColor: Theme.accent_color
        strokeWidth: -1
        strokeColor: "transparent"
        startX: 0
        startY: 0
        PathLine { x: 0; y: 24 }
        PathArc { x: 3; y: 21; radiusX: 3; radiusY: 3; direction: PathArc.Counterclockwise }
        PathLine { x: 3; y: 3 }
        PathArc { x: 0; y: 0; radiusX: 3; radiusY: 3; direction: PathArc.Counterclockwise }
    }
}
