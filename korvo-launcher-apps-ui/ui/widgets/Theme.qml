pragma Singleton
import QtQuick

// The launcher's design tokens, in the design's order, and the few style values built from them.
// Components take every colour, radius and duration that has a token from here; a value no token
// holds stays in its component. Only ui_scale may change; the scaled lengths follow it.
QtObject {
    // Accents.
    readonly property color accent_color: "#3ea6ff"
    readonly property color accent_light: "#7cc2ff"
    readonly property color accent_deep: "#2b6fd6"
    readonly property color accent_mid: "#4aa9ff"
    readonly property color accent_pale: "#bfe0ff"
    readonly property int column_gap: 22
    readonly property int row_gap: 30

    // Surfaces and their edges.
    readonly property color raised_surface: "#1f2228"
    readonly property color card_surface: "#1a1d24"
    readonly property color button_surface: "#23272f"
    readonly property color sunken_surface: "#16181e"
    readonly property color deep_surface: "#0d0e12"
    readonly property color rail_surface: "#181b21"
    readonly property color field_surface: "#1b1e25"
    readonly property color selected_surface: "#1d2230"
    // #06070A at alpha 0.66.
    readonly property color scrim_color: "#a806070a"
    readonly property color darkest_surface: "#0e0f13"
    readonly property color track_surface: "#161922"
    readonly property color inset_surface: "#11141b"
    readonly property color window_background: "#14161b"
    readonly property color card_border: "#2c313a"
    readonly property color track_border: "#242832"
    readonly property color sheet_edge_color: "#2a2e37"
    readonly property color outline_color: "#373d49"
    readonly property color field_border: "#2a2e36"
    readonly property color quiet_border: "#23262e"
    readonly property color separator_color: "#21242c"
    readonly property color divider_color: "#1d2027"
    readonly property color backdrop_divider_color: "#20232b"
    readonly property color row_border: "#23262e"

    readonly property real medium_row_height: 72 * ui_scale
    // Gradients as CSS draws them: the angle turns clockwise from "to top".
    readonly property QtObject accent_gradient: QtObject {
        readonly property real angle: 150
        readonly property color start: "#3ea6ff"
        readonly property color end: "#2b6fd6"
    }
    readonly property color accent_fill: "#3ea6ff"
    readonly property color on_accent_color: "#08131f"
    readonly property color gold_color: "#e0b24d"
    readonly property color on_gold_color: "#1a1305"
    readonly property color muted_outline: "#3d434e"
    readonly property color soft_text_color: "#dfe3ea"
    readonly property color danger_color: "#e0726d"
    readonly property color danger_fill: "#d8554f"
    readonly property int sheet_width: 440
    // The scrim a sheet always leaves in view at the window's left edge, however narrow the
    // window: a pointer's way back wherever the sheet's panel is as wide as the window allows.
    readonly property int sheet_scrim_strip: 48

    // Durations, in ms.
    readonly property int motion_glow: 400
    readonly property int motion_scrim: 300
    readonly property int motion_fast: 150
    readonly property int motion_medium: 260
    readonly property int motion_sheet: 260
    readonly property int motion_overlay: 200
    readonly property int motion_card: 150
    // Two easing curves, each as x1, x2, y1, y2: the standard curve and the sheets' quint ease-out.
    readonly property real standard_ease_x1: 0.4
    readonly property real standard_ease_x2: 0.2
    readonly property real standard_ease_y1: 0
    readonly property real standard_ease_y2: 1
    readonly property real quint_ease_x1: 0.22
    readonly property real quint_ease_x2: 0.36
    readonly property real quint_ease_y1: 1
    readonly property real quint_ease_y2: 1

    // The cards' tint: #3EA6FF at alpha 20/255 to #FFFFFF at alpha 5/255.
    readonly property QtObject surface_gradient: QtObject {
        readonly property real angle: 160
        readonly property color start: "#143ea6ff"
        readonly property color end: "#05ffffff"
    }
    // White at alpha 8, 12 and 6 of 255.
    readonly property color hover_overlay: "#08ffffff"
    readonly property color press_overlay: "#0cffffff"
    readonly property color faint_overlay: "#06ffffff"

    readonly property string icon_font_family: "Material Symbols Rounded"
    readonly property string mono_font_family: "JetBrains Mono"
    readonly property string ui_font_family: "Korvo Manrope"

    readonly property int track_height: 46
    readonly property real hint_row_height: 46 * ui_scale
    readonly property color accent_glow: "#4aa0ff"
    // The height of a navigation rail entry.
    readonly property real rail_row_height: 46 * ui_scale
    readonly property real rail_width_desktop: 288 * ui_scale
    readonly property real rail_width: 216 * ui_scale
    // Corner radii; not scaled.
    readonly property int panel_radius: 16
    readonly property int button_radius: 13
    readonly property int large_radius: 20
    readonly property int field_radius: 12
    readonly property int item_radius: 11
    readonly property int card_corner_radius: 14
    readonly property int small_radius: 8
    readonly property int box_radius: 10
    readonly property int logo_radius: 18
    readonly property real large_row_height: 78 * ui_scale
    readonly property int page_padding: 32
    readonly property real control_height: 44 * ui_scale

    // Black at alpha 0.35.
    readonly property color shadow_color: "#59000000"
    readonly property color violet_color: "#9b7fe0"
    readonly property color slate_color: "#6f7682"
    readonly property color success_color: "#5fd08a"
    readonly property color bright_text_color: "#f5f7fa"
    readonly property color dim_text_color: "#6b7280"
    readonly property color caption_color: "#5a606c"
    readonly property color secondary_text_color: "#7e8492"
    readonly property color faint_text_color: "#565c68"
    readonly property color link_color: "#7cc2ff"
    readonly property color body_text_color: "#9aa0ad"
    readonly property color muted_text_color: "#8a909c"
    readonly property color on_accent_text_color: "#08131f"
    readonly property color on_gold_text_color: "#1a1305"
    readonly property color icon_color: "#e7eaf0"

    property real ui_scale: 1.0
    readonly property color label_text_color: "#dde1e8"
    readonly property color value_text_color: "#cdd2dc"
    readonly property color primary_text_color: "#f3f5f9"
    // The row height of the permission rows' second layout.
    readonly property int permission_row_height: 48
    readonly property color gold_text_color: "#e0b24d"

    // The easing curves as Easing.Bezier takes them: the common ease, the switcher's fades and the
    // sheets' slide.
    readonly property var ease: [0.25, 0.1, 0.25, 1, 1, 1]
    readonly property var ease_in_out: [0.42, 0, 0.58, 1, 1, 1]
    readonly property var sheet_ease: [quint_ease_x1, quint_ease_y1, quint_ease_x2, quint_ease_y2, 1, 1]

    // A text's exact pixel size as Qt can draw it: the whole size its font is laid out at, and
    // the scale that takes that down to the exact size (see LauncherText).
    function whole_pixels(size) { return Math.max(1, Math.ceil(size - 1e-6)) }
    function pixel_scale(size) { return size > 0 ? size / whole_pixels(size) : 1 }
    // A sheet's panel: the width it asks for where the sheet has room, and never so wide that
    // the sheet's scrim strip goes out of view.
    function sheet_panel_width(wanted, sheet_width) { return Math.max(0, Math.min(wanted, sheet_width - sheet_scrim_strip)) }
}
