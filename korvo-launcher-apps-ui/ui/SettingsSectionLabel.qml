import QtQuick
import Korvo.Launcher

// The monospaced caption above each section of the settings page; the page sets its text and box.
Text {
    textFormat: Text.PlainText
    font.family: Theme.mono_font_family
    font.weight: 800
    font.letterSpacing: 1.8
    font.pixelSize: 10.5 * Theme.ui_scale
    color: "#5a606c"
}
