import QtQuick
import Korvo.Launcher

// The 44 px blue-tinted tile with one glyph that leads a settings row.
Rectangle {
    property string icon: ""

    implicitWidth: 44
    implicitHeight: 44
    width: 44
    height: 44
    radius: Theme.field_radius
    border.width: 1
    color: ColourRules.with_alpha(Theme.accent_color, 0.10)
    border.color: ColourRules.with_alpha(Theme.accent_color, 0.22)

    MaterialIcon {
        objectName: "glyph"
        width: 44
        height: 44
        size: 24
        icon: parent.icon
        colour: Theme.accent_light
    }
}
