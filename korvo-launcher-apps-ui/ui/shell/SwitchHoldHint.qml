import QtQuick
import Korvo.Launcher

// The hint "Hold" [B] "to switch between apps" that a hint bar shows after its trailing group.
// Its parts are 7 × size_factor apart; its user gives it the bar's height.
Item {
    id: root
    property real ui_scale: Theme.ui_scale
    property real size_factor: 1.0
    readonly property real spacing: 7 * size_factor

    implicitWidth: switch_words.x + switch_words.implicitWidth
    implicitHeight: Math.max(hold.implicitHeight, switch_words.implicitHeight)

    HintLabel {
        id: hold
        height: root.height
        text: "Hold"
        ui_scale: root.ui_scale
        size_factor: root.size_factor
    }

    GamepadButtonGlyph {
        id: button
        x: hold.implicitWidth + root.spacing
        height: root.height
        glyph: "B"
        style: "neutral"
        ui_scale: root.ui_scale
        size_factor: root.size_factor
    }

    HintLabel {
        id: switch_words
        x: button.x + button.pill_width + root.spacing
        height: root.height
        text: "to switch between apps"
        ui_scale: root.ui_scale
        size_factor: root.size_factor
    }
}
