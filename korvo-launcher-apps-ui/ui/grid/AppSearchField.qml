import QtQuick
import Korvo.Launcher

// The search field's placeholder, over the empty input.
LauncherText {
    text: "Search apps"
    font.family: Theme.ui_font_family
    size: 14 * Theme.ui_scale
    font.weight: 700
    color: Theme.secondary_text_color
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignLeft
}
