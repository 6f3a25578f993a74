import QtQuick
import Korvo.Launcher

// The status word: "Stopping…", "Starting…", "Running" or "No ABI", first match first.
LauncherText {
    property var tile: null
    property color colour: "transparent"

    height: 16
    text: !tile ? "" : tile.stopping ? "Stopping\u2026" : tile.starting ? "Starting\u2026" : tile.running ? "Running" : "No ABI"
    font.family: Theme.mono_font_family
    size: 11 * Theme.ui_scale
    font.weight: 800
    letter_spacing: 0.02
    color: colour
    verticalAlignment: Text.AlignVCenter
}
