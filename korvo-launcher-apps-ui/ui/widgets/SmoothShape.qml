import QtQuick
import QtQuick.Shapes
import QtQuick.Window

// A Shape whose edges are antialiased on both renderers: the software renderer smooths paths
// itself, the OpenGL one draws them without coverage, so there the shape renders through a layer
// of twice its pixels each way, which the layer's linear filter takes down to four samples a
// pixel. (A multisampled layer smooths as much, but the first multisampled pass cost the first
// frame about 90 ms on Mesa's software rasteriser.) Its paths must stay inside its own box,
// which bounds the layer.
Shape {
    antialiasing: true
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    // Whole pixels: QML hands the layer its size as a QSizeF, which the 6.4 linter cannot match to
    // the layer's QSize, so this line turns its type check off.
    layer.textureSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio) * 2, Math.ceil(height * Screen.devicePixelRatio) * 2) // qmllint disable type
    layer.smooth: true
}
