import QtQuick

// The small upper-case caption above a group of rows.
Text {
    font.family: Theme.mono_font_family
    // Qt's pixel sizes are whole: 10.5 rounds to 11, and 21 at twice the scale.
    font.pixelSize: Math.round(10.5 * Theme.ui_scale)
    font.weight: 800
    font.letterSpacing: 1.8
    color: Theme.caption_color
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
