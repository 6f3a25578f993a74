pragma Singleton
import QtQuick

// The launcher's design tokens and the style values every component binds to. Only ui_scale
// may change; the scaled lengths follow it.
QtObject {
    readonly property color accent_color: "#3ea6ff"
    readonly property int column_gap: 22
    readonly property int row_gap: 30
    readonly property color window_background: "#14161b"
    readonly property color separator_color: "#21242c"
    readonly property color caption_color: "#5a606c"
    readonly property color primary_text_color: "#f3f5f9"
    readonly property color icon_color: "#e7eaf0"
    readonly property color danger_color: "#e0726d"
    readonly property color success_color: "#5fd08a"
    readonly property int sheet_width: 440
    readonly property int large_radius: 20
    readonly property int page_padding: 32
    // Bordered row cards; not scaled.
    readonly property int card_corner_radius: 14

    readonly property int motion_fast: 150
    readonly property int motion_medium: 260
    // The easing curves as Easing.Bezier takes them: the common ease, and the sheets' slide.
    readonly property var ease: [0.25, 0.1, 0.25, 1, 1, 1]
    readonly property var sheet_ease: [0.22, 1, 0.36, 1, 1, 1]

    readonly property string icon_font_family: "Material Symbols Rounded"
    readonly property string mono_font_family: "JetBrains Mono"
    readonly property string ui_font_family: "Korvo Manrope"

    property real ui_scale: 1.0
    readonly property real rail_width_desktop: 288 * ui_scale
    readonly property real rail_width: 216 * ui_scale
    readonly property real control_height: 44 * ui_scale
    // The height of a navigation rail entry.
    readonly property real rail_row_height: 46 * ui_scale
}
