import QtQuick
import Korvo.Launcher

// The filled accent button of a dialog's action row.
DialogButton {
    fill: Theme.accent_color
    border_width: 0
    label_colour: Theme.on_accent_color
}
