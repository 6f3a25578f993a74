import QtQuick
import Korvo.Launcher

// The text of a hint: an entry's label and the words of the switch hint. Its user gives it the
// bar's height; the text is centred in it.
LauncherText {
    property real ui_scale: Theme.ui_scale
    property real size_factor: 1.0

    font.family: Theme.ui_font_family
    font.weight: 700
    size: 12 * ui_scale * size_factor
    color: Theme.dim_text_color
    verticalAlignment: Text.AlignVCenter
}
