import QtQuick
import Korvo.Launcher

// The one application icon: a squircle tile centred in a `size` box, with a drop shadow, a glow
// in the accent colour and a focus ring. The tile shows the app's image with its sheen, or a
// generated tile: the accent shaded from tile_light to tile_dark with the initial `text`, or in
// `glyph_mode` a neutral tile with an outline and the glyph named by `text`. Embedders set the
// inputs; nothing of the tile follows the UI scale, every length follows `size`. The glow and
// the shadow spill over the box.
Item {
    id: root

    property real size: 104
    property color accent: Theme.accent_color
    property bool has_image: false
    property string image: ""
    property string text: ""
    property bool glyph_mode: false
    property bool dimmed: false
    property bool highlighted: false
    property real grow: 1.07
    property real glow_opacity: 0.36
    property real glow_scale: 2.9
    property int motion_duration: Theme.motion_medium

    // Derived, read by the children and the layers.
    property real tile_size: highlighted ? size * grow : size
    Behavior on tile_size {
        NumberAnimation {
            duration: root.motion_duration
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.sheet_ease
        }
    }
    // Follows the animated size directly, so the tile stays centred while it grows or shrinks.
    readonly property real tile_offset: (size - tile_size) * 0.5
    readonly property real shadow_size: tile_size * IconShadow.scale
    readonly property real glow_size: tile_size * glow_scale
    // The glyph tile's greys and the letter's white are its own; no token holds them.
    readonly property color tile_light: glyph_mode ? "#2e333e" : ColourRules.brightened(accent, 0.12)
    readonly property color tile_dark: glyph_mode ? "#1d212a" : ColourRules.darkened(accent, 0.18)
    readonly property real shade_opacity: {
        const light = ColourRules.value(tile_light)
        return light > 0 ? 1 - ColourRules.value(tile_dark) / light : 0
    }

    implicitWidth: size
    implicitHeight: size

    Image {
        objectName: "shadow"
        x: (root.size - root.shadow_size) / 2
        y: (root.size - root.shadow_size) / 2 + root.size * 13 / 104
        width: root.shadow_size
        height: root.shadow_size
        source: IconShadow.image
        fillMode: Image.Stretch
        smooth: true
        opacity: 0.58
    }

    Image {
        id: glow
        objectName: "glow"
        x: (root.size - root.glow_size) / 2
        y: (root.size - root.glow_size) / 2
        width: root.glow_size
        height: root.glow_size
        // Turns only when the glow starts or ends showing, not on each frame of its fade.
        readonly property bool glow_live: opacity > 0
        // The sprite tinted in C++ once per colour; only while the glow shows.
        source: glow_live && GlowImage.image ? GlowImage.tinted(root.accent) : ""
        fillMode: Image.Stretch
        smooth: true
        opacity: root.highlighted ? root.glow_opacity : 0
        Behavior on opacity {
            NumberAnimation {
                duration: root.motion_duration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.ease
            }
        }
    }

    Item {
        id: ring
        objectName: "focus_ring"
        x: root.tile_offset - 2.625
        y: root.tile_offset - 2.625
        width: root.tile_size + 5.25
        height: root.tile_size + 5.25
        opacity: root.highlighted ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: Theme.motion_fast
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.ease
            }
        }
        // The outline is a path shape, costly to make: only the shown icons (of a whole grid,
        // one or two) have it, from the start of the fade in to the end of the fade out.
        Loader {
            anchors.fill: parent
            active: root.highlighted || ring.opacity > 0
            sourceComponent: SquircleShape {
                stroke_color: ColourRules.with_alpha("white", 0.42)
                stroke_width: 2.75
            }
        }
    }

    Item {
        id: tile
        objectName: "tile"
        x: root.tile_offset
        y: root.tile_offset
        width: root.tile_size
        height: root.tile_size
        opacity: root.dimmed ? 0.4 : 1
        Behavior on opacity {
            NumberAnimation {
                duration: Theme.motion_fast
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.ease
            }
        }

        // The eight layers, bottom to top, each filling the tile while its condition holds.
        Conditional {
            objectName: "AppIconLayerA"
            anchors.fill: parent
            condition: root.has_image
            // qmllint disable unqualified
            sourceComponent: Image {
                source: root.image
                fillMode: Image.PreserveAspectFit
                smooth: true
                Accessible.role: Accessible.Graphic
            }
            // qmllint enable unqualified
        }
        Conditional {
            objectName: "AppIconLayerB"
            anchors.fill: parent
            condition: root.has_image
            sourceComponent: Image {
                source: IconMaterialImages.material_a
                fillMode: Image.Stretch
                smooth: true
                Accessible.role: Accessible.Graphic
            }
        }
        Conditional {
            objectName: "AppIconSquircleA"
            anchors.fill: parent
            condition: !root.has_image
            // On the GPU renderers an image, not a path shape: there a shape takes a layer of its
            // own. The software renderer smooths a shape itself, with no layer (and
            // so does a tile not yet in a window, which draws nothing).
            sourceComponent: GraphicsInfo.api === GraphicsInfo.Software || GraphicsInfo.api === GraphicsInfo.Unknown
                             ? squircle_shape : squircle_image
        }
        // qmllint disable unqualified
        Component {
            id: squircle_shape
            SquircleShape {
                fill_color: root.tile_light
            }
        }
        Component {
            id: squircle_image
            Image {
                source: IconMaterialImages.squircle(root.tile_light)
                fillMode: Image.Stretch
                smooth: true
                mipmap: true
            }
        }
        // qmllint enable unqualified
        Conditional {
            objectName: "AppIconLayerD"
            anchors.fill: parent
            condition: !root.has_image
            // qmllint disable unqualified
            sourceComponent: Item {
                opacity: root.shade_opacity
                Image {
                    anchors.fill: parent
                    source: IconMaterialImages.material_b
                    fillMode: Image.Stretch
                    smooth: true
                }
            }
            // qmllint enable unqualified
        }
        Conditional {
            objectName: "AppIconLayerC"
            anchors.fill: parent
            condition: !root.has_image
            // qmllint disable unqualified
            sourceComponent: Image {
                source: root.glyph_mode ? IconMaterialImages.material_c : IconMaterialImages.material_a
                fillMode: Image.Stretch
                smooth: true
            }
            // qmllint enable unqualified
        }
        Conditional {
            objectName: "AppIconSquircleB"
            anchors.fill: parent
            condition: Conditions.app_icon_glyph_shown(root)
            sourceComponent: SquircleShape {
                stroke_color: Theme.outline_color
                stroke_width: 1
            }
        }
        Conditional {
            objectName: "AppIconGlyph"
            anchors.fill: parent
            condition: Conditions.app_icon_glyph_shown(root)
            // qmllint disable unqualified
            sourceComponent: MaterialIcon {
                size: root.tile_size * 0.5
                icon: root.text
                colour: ColourRules.brightened(root.accent, 0.4)
            }
            // qmllint enable unqualified
        }
        Conditional {
            objectName: "AppIconInitial"
            anchors.fill: parent
            condition: Conditions.app_icon_initial_shown(root)
            // qmllint disable unqualified
            sourceComponent: LauncherText {
                text: root.text
                font.family: Theme.ui_font_family
                font.weight: 700
                size: root.tile_size * 0.4
                color: "#ffffff"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.NoWrap
                clip: true
                Accessible.name: root.text
            }
            // qmllint enable unqualified
        }
    }
}
