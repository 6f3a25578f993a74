import QtQuick

// The small upper-case caption above a group of rows.
Text {
    // Qt's pixel sizes are whole: 10.5 rounds to 11, and 21 at twice the scale. The settings
    // page's captions cut the half pixel off instead.
    property bool whole_size_down: false
    font.family: Theme.mono_font_family
    font.pixelSize: whole_size_down ? Math.floor(10.5 * Theme.ui_scale) : Math.round(10.5 * Theme.ui_scale)
    font.weight: 800
    font.letterSpacing: 1.8
    color: Theme.caption_color
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
