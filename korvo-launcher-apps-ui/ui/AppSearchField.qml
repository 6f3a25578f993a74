import QtQuick
import Korvo.Launcher

// The search field's placeholder, over the empty input.
Text {
    text: "Search apps"
    font.family: Theme.ui_font_family
    font.pixelSize: 14 * Theme.ui_scale
    font.weight: 700
    color: "#7e8492"
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignLeft
}
