pragma ComponentBehavior: Bound
import QtQuick
import Korvo.Launcher

// The running-app switcher over the whole window: a dark scrim with a glow in the selected
// entry's accent rising from the bottom edge, and at the bottom a band of cards (one per row)
// over a hint bar. `entered` fades everything in and slides the band up; `closing` fades it out
// in place and stops the clicks. A left click anywhere, cards included, is `dismiss`; nothing
// under the overlay sees the pointer. The keys are the shell's.
Item {
    id: overlay
    property var rows: []
    property int selected_index: 0
    property bool entered: false
    property bool closing: false
    property real window_width: width
    property real window_height: height
    signal dismiss()

    readonly property int row_count: cards.count
    // The selected card, or none for an index outside the rows.
    readonly property var selected_card: selected_index >= 0 && selected_index < row_count ? cards.itemAt(selected_index) : null
    readonly property color selection_accent: selected_card ? selected_card.accent : Theme.accent_color
    readonly property bool home_selected: selected_card ? selected_card.is_home : true
    readonly property real band_height: 272 + Theme.hint_row_height
    property real band_offset: entered ? 0 : 1.1 * band_height
    Behavior on band_offset {
        NumberAnimation {
            duration: Theme.motion_scrim
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.sheet_ease
        }
    }
    readonly property real band_y: band_offset + window_height - band_height
    readonly property bool shown: entered && !closing

    readonly property var switch_hints: [
        { glyph: "dpad-lr", label: "Choose app", style: "neutral" },
        { glyph: "A", label: "Switch to", style: "accent" },
        { glyph: "View", label: "Configure", style: "neutral" },
        { glyph: "Y", label: "Close app", style: "gold" }
    ]
    readonly property var home_hints: [
        { glyph: "dpad-lr", label: "Choose app", style: "neutral" },
        { glyph: "A", label: "All apps", style: "accent" }
    ]
    readonly property var cancel_hints: [{ glyph: "B", label: "Cancel", style: "neutral" }]

    // The glow's colour cross-fades when the selection moves to another accent.
    property color glow_colour: selection_accent
    Behavior on glow_colour {
        ColorAnimation {
            duration: Theme.motion_glow
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.ease
        }
    }

    Item {
        objectName: "scrim"
        width: overlay.window_width
        height: overlay.window_height
        opacity: overlay.shown ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: Theme.motion_overlay
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.ease_in_out
            }
        }

        Rectangle {
            objectName: "dim"
            anchors.fill: parent
            // #05060C at alpha 242, the switcher's own dim.
            color: "#f205060c"

            // Its first stop is at the bottom edge.
            Rectangle {
                objectName: "glow"
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 1.0; color: ColourRules.with_alpha(overlay.glow_colour, 0.30) }
                    GradientStop { position: 0.87; color: ColourRules.with_alpha(overlay.glow_colour, 0.17) }
                    GradientStop { position: 0.72; color: ColourRules.with_alpha(overlay.glow_colour, 0.08) }
                    GradientStop { position: 0.56; color: ColourRules.with_alpha(overlay.glow_colour, 0.03) }
                    GradientStop { position: 0.44; color: ColourRules.with_alpha(overlay.glow_colour, 0.008) }
                    GradientStop { position: 0.32; color: ColourRules.with_alpha(overlay.glow_colour, 0) }
                }
            }
        }
    }

    CoverTouch {
        objectName: "touch"
        width: overlay.window_width
        height: overlay.window_height
        enabled: !overlay.closing
        cursorShape: Qt.PointingHandCursor
        onTapped: overlay.dismiss()
    }

    Item {
        objectName: "band"
        y: overlay.band_y
        width: overlay.window_width
        height: overlay.band_height
        opacity: overlay.shown ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: Theme.motion_overlay
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.ease_in_out
            }
        }

        Item {
            objectName: "cards"
            width: overlay.window_width
            height: 272

            Repeater {
                id: cards
                model: overlay.rows
                delegate: SwitcherCard {
                    selected_index: overlay.selected_index
                    selected_accent: overlay.selection_accent
                    overlay_width: overlay.window_width
                    row_count: overlay.row_count
                }
            }
        }

        GamepadHintBar {
            objectName: "hint_bar"
            y: 272
            width: overlay.window_width
            height: bar_height
            start_hints: overlay.home_selected ? overlay.home_hints : overlay.switch_hints
            end_hints: overlay.cancel_hints
            show_top_rule: false
            show_switch_hint: false
            ui_scale: Theme.ui_scale
            size_factor: 1
        }
    }
}
