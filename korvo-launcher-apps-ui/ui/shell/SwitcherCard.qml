import QtQuick
import QtQuick.Shapes
import Korvo.Launcher

// One entry of the switcher: the app's icon over its name, or the home glyph over "All apps".
// The overlay's repeater hands it its row (label, app_id, icon, accent, has_icon, is_home) and
// the overlay's selection, accent, width and row count. Cards stand 10 apart, centred as a
// group; the selected one is opaque with a glow pill under its enlarged icon and a bright name.
// It takes no input.
Item {
    id: card
    required property int index
    required property var model
    readonly property var row: model
    property int selected_index: 0
    property color selected_accent: Theme.accent_color
    property real overlay_width: 0
    property int row_count: 0

    readonly property bool is_selected: index === selected_index
    readonly property real card_x: index * 162 + (overlay_width - (row_count * 152 + (row_count - 1) * 10)) / 2
    property real pill_width: is_selected ? 102 : 96
    Behavior on pill_width {
        NumberAnimation {
            duration: Theme.motion_card
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.sheet_ease
        }
    }

    // A field of the row; its default when the row lacks it.
    function field(name, fallback) {
        const value = row ? row[name] : undefined
        return value === undefined || value === null ? fallback : value
    }
    readonly property bool is_home: field("is_home", false)
    // Read by the overlay as values: a card being dropped can no longer run its functions.
    readonly property color accent: field("accent", "transparent")

    x: card_x
    y: 80
    width: 152
    height: 176

    Item {
        objectName: "card_layer"
        anchors.fill: parent
        opacity: card.is_selected ? 1 : 0.5
        Behavior on opacity {
            NumberAnimation {
                duration: Theme.motion_card
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.ease
            }
        }

        // The column is aligned to its end: the name 6 above the bottom, the icon area 12 above it.
        Item {
            objectName: "icon_area"
            y: name.y - 12 - 132
            width: 152
            height: 132

            Item {
                objectName: "pill_layer"
                x: (152 - card.pill_width) / 2
                y: 106
                width: card.pill_width
                height: 26
                opacity: card.is_selected ? 1 : 0
                Behavior on opacity {
                    NumberAnimation {
                        duration: Theme.motion_card
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.sheet_ease
                    }
                }

                SmoothShape {
                    objectName: "pill"
                    anchors.fill: parent
                    ShapePath {
                        strokeWidth: -1
                        strokeColor: "transparent"
                        fillGradient: RadialGradient {
                            centerX: card.pill_width / 2
                            centerY: 13
                            centerRadius: card.pill_width / 2
                            focalX: centerX
                            focalY: centerY
                            GradientStop { position: 0; color: ColourRules.with_alpha(card.selected_accent, 0.34) }
                            GradientStop { position: 0.7; color: ColourRules.with_alpha(card.selected_accent, 0) }
                        }
                        PathSvg {
                            path: "M 13 0 L " + (card.pill_width - 13) + " 0 A 13 13 0 0 1 " + (card.pill_width - 13)
                                  + " 26 L 13 26 A 13 13 0 0 1 13 0 Z"
                        }
                    }
                }
            }

            AppIcon {
                objectName: "icon"
                x: (152 - 92) / 2
                y: 132 - 92 - 12
                size: 92
                width: 92
                height: 92
                image: card.field("icon", "")
                has_image: card.field("has_icon", false)
                text: card.is_home ? "home" : ""
                glyph_mode: card.is_home
                accent: card.is_home ? Theme.accent_color : card.accent
                highlighted: card.is_selected
                glow_opacity: 0.6
                glow_scale: 3.4
                grow: 1.13
                motion_duration: Theme.motion_card
            }
        }

        LauncherText {
            id: name
            objectName: "name"
            y: 176 - 6 - height
            width: 152
            text: Labels.shown(card.field("label", ""))
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            font.family: Theme.ui_font_family
            font.weight: 800
            size: 13.5 * Theme.ui_scale
            // The selected name's white is the card's own, a hair off the primary text.
            color: card.is_selected ? "#f4f6fa" : Theme.secondary_text_color
        }
    }
}
