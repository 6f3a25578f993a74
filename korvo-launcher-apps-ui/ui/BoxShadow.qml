import QtQuick
import Korvo.Launcher

// The drop shadow of a box whose geometry this item takes: the box's shape moved by the offset,
// blurred, in black at shadow_alpha. Drawn from a sprite in nine slices, so both renderers show
// it whatever the box's size.
Item {
    id: shadow
    property real offset_x: 0
    property real offset_y: 0
    property int blur: 0
    property real shadow_alpha: 0

    BoxShadowImage {
        id: sprite
        blur: shadow.blur
    }
    BorderImage {
        objectName: "sprite"
        x: shadow.offset_x - sprite.reach
        y: shadow.offset_y - sprite.reach
        width: shadow.width + 2 * sprite.reach
        height: shadow.height + 2 * sprite.reach
        source: sprite.source
        border.left: 2 * sprite.reach
        border.right: 2 * sprite.reach
        border.top: 2 * sprite.reach
        border.bottom: 2 * sprite.reach
        opacity: shadow.shadow_alpha
        visible: opacity > 0
    }
}
