import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The outlined button of a dialog's action row; `min_width` is the minimum it gives its layout.
DialogButton {
    id: button
    property real min_width: content_minimum_width

    fill: "transparent"
    border_width: 1
    border_colour: Theme.card_border
    label_colour: Theme.accent_color
    Layout.minimumWidth: Math.max(0, min_width)
}
