import QtQuick
import QtQuick.Shapes
import Korvo.Launcher

// One controller button or key: a pill that carries the button's name, or, for "dpad-lr", two
// triangles pointing left and right. Its width is always pill_width; the embedding layout gives
// it x and height, and the pill is centred in that height. Styles other than "accent" and "gold"
// (compared exactly) draw neutral.
Item {
    id: root
    property string glyph: ""
    property string style: ""
    property real size_factor: 1.0
    property real ui_scale: Theme.ui_scale

    readonly property bool is_dpad: glyph === "dpad-lr"
    readonly property real pill_width: (glyph === "Esc" ? 30 : 18) * ui_scale * size_factor
    readonly property real pill_height: 18 * ui_scale * size_factor
    readonly property real pill_y: (height - pill_height) * 0.5
    readonly property color pill_colour: style === "accent" ? Theme.accent_color : style === "gold" ? Theme.gold_color : Theme.muted_outline
    readonly property color ink_colour: style === "accent" ? Theme.on_accent_color : style === "gold" ? Theme.on_gold_color : Theme.soft_text_color

    width: pill_width
    implicitWidth: pill_width
    implicitHeight: pill_height

    Rectangle {
        objectName: "pill"
        y: root.pill_y
        width: root.pill_width
        height: root.pill_height
        // Qt draws a radius past half the shorter side as that half: a circle, or a stadium.
        radius: root.pill_width * 0.5
        color: root.pill_colour
        border.width: 0

        Conditional {
            condition: !root.is_dpad
            // qmllint disable unqualified
            sourceComponent: Component {
                LauncherText {
                    objectName: "GamepadGlyphLetter"
                    x: (root.pill_width - width) * 0.5
                    y: (root.pill_height - height) * 0.5
                    text: root.glyph
                    font.family: Theme.mono_font_family
                    font.weight: 800
                    size: 10 * root.ui_scale * root.size_factor
                    color: root.ink_colour
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            // qmllint enable unqualified
        }

        Conditional {
            condition: root.is_dpad
            // qmllint disable unqualified
            sourceComponent: Component {
                SmoothShape {
                    objectName: "GamepadGlyphShape"
                    width: root.pill_width
                    height: root.pill_height
                    ShapePath {
                        // The 24-unit view box stretched over the pill.
                        scale: Qt.size(root.pill_width / 24, root.pill_height / 24)
                        fillRule: ShapePath.WindingFill
                        fillColor: root.ink_colour
                        strokeWidth: -1
                        strokeColor: "transparent"
                        PathSvg { path: "M 9 7.5 L 9 16.5 L 3.5 12 Z M 15 7.5 L 20.5 12 L 15 16.5 Z" }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
