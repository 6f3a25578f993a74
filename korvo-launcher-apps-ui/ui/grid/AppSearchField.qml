import QtQuick
import Korvo.Launcher

// The search field's placeholder, over the empty input. In a narrow box it is cut short with an
// ellipsis inside the text area, never drawn on past the box into the Install button beside it.
LauncherText {
    text: "Search apps"
    font.family: Theme.ui_font_family
    size: 14 * Theme.ui_scale
    font.weight: 700
    color: Theme.secondary_text_color
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignLeft
    elide: Text.ElideRight
    clip: true
}
