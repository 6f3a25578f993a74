import QtQuick
import Korvo.Launcher

// The drop shadow of a box whose geometry this item takes: the box's shape with its corner
// radius, moved by the offset, blurred, in the colour (its alpha set by shadow_alpha). Drawn from
// the project's blurred sprites, in nine slices where the box is large enough, so both renderers
// show it whatever the box's size.
Item {
    id: shadow
    property real offset_x: 0
    property real offset_y: 0
    property int blur: 0
    property real radius: 0
    property color colour: "black"
    property real shadow_alpha: 0

    BoxShadowImage {
        id: sprite
        blur: shadow.blur
        radius: shadow.radius
        colour: shadow.colour
        box_width: shadow.width
        box_height: shadow.height
    }
    BorderImage {
        objectName: "sprite"
        x: shadow.offset_x - sprite.reach
        y: shadow.offset_y - sprite.reach
        width: shadow.width + 2 * sprite.reach
        height: shadow.height + 2 * sprite.reach
        source: sprite.source
        border.left: sprite.slice
        border.right: sprite.slice
        border.top: sprite.slice
        border.bottom: sprite.slice
        opacity: shadow.shadow_alpha
        visible: opacity > 0
    }
}
