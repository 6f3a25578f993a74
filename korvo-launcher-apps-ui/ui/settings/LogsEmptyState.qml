import QtQuick
import Korvo.Launcher

// The logs panel's list area while there is no log text.
Item {
    LauncherText {
        objectName: "message"
        width: parent.width
        y: (parent.height - height) / 2
        horizontalAlignment: Text.AlignHCenter
        text: "No log entries yet."
        font.family: Theme.ui_font_family
        font.weight: 800
        size: 13 * Theme.ui_scale
        color: Theme.secondary_text_color
    }
}
