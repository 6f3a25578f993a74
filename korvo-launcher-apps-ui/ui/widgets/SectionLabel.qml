import QtQuick

// The small upper-case caption above a group of rows.
LauncherText {
    font.family: Theme.mono_font_family
    size: 10.5 * Theme.ui_scale
    font.weight: 800
    letter_spacing: 1.8
    color: Theme.caption_color
}
