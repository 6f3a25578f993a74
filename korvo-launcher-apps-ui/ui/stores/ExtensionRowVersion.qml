import QtQuick
import Korvo.Launcher

// "v" and the version after an extension's name, never cut off.
LauncherText {
    objectName: "ExtensionRowVersion"
    property string version: ""
    text: "v" + version
    font.family: Theme.mono_font_family
    font.weight: 800
    size: 12 * Theme.ui_scale
    color: Theme.secondary_text_color
    verticalAlignment: Text.AlignVCenter
}
