import QtQuick
import QtQuick.Shapes
import Korvo.Launcher

// A Material Symbols pictogram, drawn from the compiled-in outline of `icon` as a filled path:
// a `size` square centred in the box. A name outside the table paints nothing. A gradient
// `colour` takes the glyph square's coordinates, (0, 0) to (size, size).
Item {
    id: root
    property string icon: ""
    property real size: 24
    // A colour or a ShapeGradient.
    property var colour: Theme.icon_color

    implicitWidth: size
    implicitHeight: size

    SmoothShape {
        objectName: "glyph"
        x: (root.width - root.size) * 0.5
        y: (root.height - root.size) * 0.5
        width: root.size
        height: root.size
        ShapePath {
            scale: Qt.size(root.size / 960, root.size / 960)
            fillRule: ShapePath.WindingFill
            fillColor: root.colour instanceof ShapeGradient ? "transparent" : root.colour
            fillGradient: root.colour instanceof ShapeGradient ? root.colour : null
            strokeWidth: -1
            strokeColor: "transparent"
            PathSvg { path: MaterialIconPaths.path_for_name(root.icon) }
        }
    }
}
