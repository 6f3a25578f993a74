import QtQuick
import QtQuick.Shapes

// A Shape whose edges are antialiased on both renderers: the software renderer smooths paths
// itself, the OpenGL one draws them without coverage, so there the shape renders through a
// multisampled layer. Its paths must stay inside its own box, which bounds the layer.
Shape {
    antialiasing: true
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4
    layer.smooth: true
}
