import QtQuick
import Korvo.Launcher

// "v" and the version after an extension's name, never cut off.
Text {
    objectName: "ExtensionRowVersion"
    property string version: ""
    text: "v" + version
    textFormat: Text.PlainText
    font.family: Theme.mono_font_family
    font.weight: 800
    font.pixelSize: 12 * Theme.ui_scale
    color: "#7e8492"
    verticalAlignment: Text.AlignVCenter
}
