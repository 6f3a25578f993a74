import QtQuick
import Korvo.Launcher

// The graphics sheet of the options view: the app's renderer, its render resolution and, where
// the daemon allows it, its native ABI. A row lights when the value the application publishes
// equals its id exactly; a click only hands the row's id back, by name.
OptionSheet {
    id: page
    property string current_graphics_mode: "auto"
    property string current_render_resolution: "inherit"
    property string global_render_resolution: "app"
    property string current_abi_preference: "auto"
    property bool abi_section_visible: false
    property bool x86_64_choice_available: false
    property bool arm64_choice_available: false
    property string app_native_code_mode: "pure-java"
    property string app_selected_abi: ""
    readonly property string inherit_title: "Use global (" + (global_render_resolution === "native" ? "Native window" : "App controlled") + ")"
    readonly property string selected_abi_line: app_selected_abi === "" ? "Selected Java-only"
        : "Selected " + app_selected_abi + " (" + app_native_code_mode + ")"

    sheet_title: "Graphics mode"

    function mode(id) { SheetCalls.set_graphics_backend(id) }
    function resolution(id) { SheetCalls.set_render_resolution(id) }
    function abi(id) { SheetCalls.set_abi_preference(id) }

    component Caption: Item {
        property alias text: caption_text.text
        property real top_gap: 0
        readonly property real minimum_width: 4 + caption_text.implicitWidth
        width: parent.width
        height: top_gap + caption_text.implicitHeight + 2
        SectionLabel {
            id: caption_text
            x: 4
            y: parent.top_gap
            width: Math.max(0, parent.width - 4)
            horizontalAlignment: Text.AlignLeft
        }
    }
    component RestartNote: LauncherText {
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        clip: true
        font.family: Theme.ui_font_family
        font.weight: 700
        size: 12 * Theme.ui_scale
        color: Theme.dim_text_color
    }
    component RuleBox: Item {
        width: parent.width
        height: 21
        Separator { y: 10; width: parent.width; height: 1 }
    }

    // Back at its top each time it opens, for whichever app: the mode section first.
    ChangeTracker {
        watch: page.sheet_open
        onChange: value => { if (value) scroll.contentY = 0 }
    }

    Flickable {
        id: scroll
        objectName: "scroll"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // As wide as the panel, or as the content needs: its captions and notes are one line,
        // neither wrapped nor cut short, so they never get narrower than their text; a row needs
        // its paddings and its icon. The native ABI's caption and note are shorter than the
        // render resolution's in the same styles, so they never decide it.
        readonly property real content_minimum_width: 36 + Math.max(64, default_caption.minimum_width,
            modes_caption.minimum_width, resolution_caption.minimum_width, mode_note.implicitWidth,
            resolution_note.implicitWidth)
        contentWidth: Math.max(width, content_minimum_width)
        contentHeight: Math.max(height, rows.height + 16 + 14)

        Column {
            id: rows
            objectName: "rows"
            x: 18
            y: 16
            width: Math.max(0, scroll.contentWidth - 36)
            spacing: 8

            Caption { id: default_caption; text: "DEFAULT" }
            GraphicsOptionRow {
                objectName: "mode_auto"
                width: rows.width
                height: implicitHeight
                title: OptionChoices.graphics_title("auto")
                subtitle: "Let Korvo choose the best renderer"
                minimum_height: 64
                selected: page.current_graphics_mode === "auto"
                onActivated: page.mode("auto")
            }
            Caption { id: modes_caption; text: "OTHER MODES"; top_gap: 12 }
            GraphicsOptionRow {
                objectName: "mode_host"
                width: rows.width
                height: implicitHeight
                title: OptionChoices.graphics_title("host")
                selected: page.current_graphics_mode === "host"
                onActivated: page.mode("host")
            }
            GraphicsOptionRow {
                objectName: "mode_swiftshader-vulkan"
                width: rows.width
                height: implicitHeight
                title: OptionChoices.graphics_title("swiftshader-vulkan")
                selected: page.current_graphics_mode === "swiftshader-vulkan"
                onActivated: page.mode("swiftshader-vulkan")
            }
            GraphicsOptionRow {
                objectName: "mode_software-canvas"
                width: rows.width
                height: implicitHeight
                title: OptionChoices.graphics_title("software-canvas")
                selected: page.current_graphics_mode === "software-canvas"
                onActivated: page.mode("software-canvas")
            }
            RestartNote { id: mode_note; text: "Restart the app after changing the mode." }
            RuleBox {}
            Caption { id: resolution_caption; text: "RENDER RESOLUTION" }
            GraphicsOptionRow {
                objectName: "resolution_inherit"
                width: rows.width
                height: implicitHeight
                title: page.inherit_title
                selected: page.current_render_resolution === "inherit"
                onActivated: page.resolution("inherit")
            }
            GraphicsOptionRow {
                objectName: "resolution_native"
                width: rows.width
                height: implicitHeight
                title: "Native window"
                subtitle: "Render at the actual Korvo window resolution"
                minimum_height: 64
                selected: page.current_render_resolution === "native"
                onActivated: page.resolution("native")
            }
            GraphicsOptionRow {
                objectName: "resolution_app"
                width: rows.width
                height: implicitHeight
                title: "App controlled"
                subtitle: "Allow the app to choose a lower render resolution"
                minimum_height: 64
                selected: page.current_render_resolution === "app"
                onActivated: page.resolution("app")
            }
            RestartNote { id: resolution_note; objectName: "resolution_note"; text: "Restart the app after changing the resolution." }

            // The native ABI section comes and goes as one group, on the flag alone.
            Conditional {
                objectName: "abi_rule"
                condition: page.abi_section_visible
                width: rows.width
                sourceComponent: RuleBox {}
            }
            Conditional {
                objectName: "abi_header"
                condition: page.abi_section_visible
                width: rows.width
                // qmllint disable unqualified
                sourceComponent: Column {
                    width: rows.width
                    spacing: 6
                    bottomPadding: 2
                    SectionLabel {
                        x: 4
                        width: Math.max(0, rows.width - 4)
                        horizontalAlignment: Text.AlignLeft
                        text: "NATIVE ABI"
                    }
                    LauncherText {
                        objectName: "abi_selected"
                        x: 4
                        width: Math.max(0, rows.width - 4)
                        text: page.selected_abi_line
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.WordWrap
                        font.family: Theme.ui_font_family
                        font.weight: 700
                        size: 12.5 * Theme.ui_scale
                        color: Theme.secondary_text_color
                    }
                }
                // qmllint enable unqualified
            }
            Conditional {
                objectName: "abi_auto"
                condition: page.abi_section_visible
                width: rows.width
                // qmllint disable unqualified
                sourceComponent: GraphicsOptionRow {
                    width: rows.width
                    height: implicitHeight
                    title: "Auto"
                    selected: page.current_abi_preference === "auto"
                    onActivated: page.abi("auto")
                }
                // qmllint enable unqualified
            }
            Conditional {
                objectName: "abi_force-x86_64"
                condition: page.abi_section_visible
                width: rows.width
                // qmllint disable unqualified
                sourceComponent: GraphicsOptionRow {
                    width: rows.width
                    height: implicitHeight
                    title: "Force x86_64"
                    enabled: page.x86_64_choice_available
                    selected: page.current_abi_preference === "force-x86_64"
                    onActivated: page.abi("force-x86_64")
                }
                // qmllint enable unqualified
            }
            Conditional {
                objectName: "abi_force-arm64-v8a"
                condition: page.abi_section_visible
                width: rows.width
                // qmllint disable unqualified
                sourceComponent: GraphicsOptionRow {
                    width: rows.width
                    height: implicitHeight
                    title: "Force arm64-v8a"
                    enabled: page.arm64_choice_available
                    selected: page.current_abi_preference === "force-arm64-v8a"
                    onActivated: page.abi("force-arm64-v8a")
                }
                // qmllint enable unqualified
            }
            Conditional {
                objectName: "abi_note"
                condition: page.abi_section_visible
                width: rows.width
                // qmllint disable unqualified
                sourceComponent: RestartNote { width: rows.width; text: "Restart the app after changing the ABI." }
                // qmllint enable unqualified
            }
        }
    }
}
