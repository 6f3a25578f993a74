import QtQuick
import Korvo.Launcher

// One hint: a button glyph, then its label, 7 × size_factor apart (the UI scale does not enter
// the spacing). Its width is what the two need; its user gives it its height, and both parts
// are centred in it.
Item {
    id: root
    property string glyph: ""
    property string label: ""
    property string style: ""
    property real ui_scale: Theme.ui_scale
    property real size_factor: 1.0
    readonly property real spacing: 7 * size_factor

    implicitWidth: button.pill_width + spacing + text.implicitWidth
    implicitHeight: text.implicitHeight

    GamepadButtonGlyph {
        id: button
        glyph: root.glyph
        style: root.style
        ui_scale: root.ui_scale
        size_factor: root.size_factor
        height: root.height
    }

    HintLabel {
        id: text
        objectName: "label"
        x: button.pill_width + root.spacing
        height: root.height
        text: root.label
        ui_scale: root.ui_scale
        size_factor: root.size_factor
    }
}
