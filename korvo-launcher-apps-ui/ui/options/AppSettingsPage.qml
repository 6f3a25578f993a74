pragma ComponentBehavior: Bound
import QtQuick
import Korvo.Launcher

// The options list of one app: a side sheet sliding in from the right over a scrim, with the
// app's icon, name and version, the rows of OptionRows under their section captions
// ("SETTINGS": Controls, Permissions, Device identity, Graphics mode; "DATA": Storage, Clear
// data, Uninstall), and a hint bar. It only shows its inputs and raises `row_activated` with
// the row's index (and `back` for the scrim); the shell turns it into a sheet or a confirmation. The keys move `selected_row` through the shell; the page takes no
// focus. It scrolls back to its top each time it opens and keeps the selected row in view.
Item {
    id: page

    property bool open: false
    property real page_width: 0
    property real page_height: 0
    property string package_name: ""
    property string app_name: ""
    property string version_text: ""
    property string app_icon: ""
    property bool app_has_icon: false
    property color app_accent: Theme.accent_color
    property string app_glyph: ""
    property string controls_profile_name: "No profile"
    property string identity_profile: "platform-default"
    property string custom_identity_name: ""
    property string graphics_mode: "auto"
    property bool keyboard_mouse_mode: false
    property int selected_row: -1

    signal row_activated(int row)
    signal back()

    readonly property string graphics_summary: OptionChoices.graphics_title(graphics_mode)
    readonly property string identity_summary: {
        if (identity_profile === "custom") return custom_identity_name !== "" ? custom_identity_name : "Custom profile"
        const label = OptionChoices.identity_label(identity_profile)
        return label !== "" ? label : "Use global profile"
    }
    readonly property string header_title: app_name !== "" ? app_name : package_name
    readonly property string header_subtitle: version_text !== "" ? version_text : package_name

    // As the option sheets' panels: a strip of the scrim stays in view beside it.
    readonly property real panel_width: Theme.sheet_panel_width(Theme.sheet_width, page_width)
    // 1 shown, 0 hidden; only opening and closing slide the panel, a resize moves it at once.
    property real shown: open ? 1 : 0
    Behavior on shown { NumberAnimation { duration: Theme.motion_medium; easing.type: Easing.Bezier; easing.bezierCurve: Theme.sheet_ease } }
    readonly property real panel_x: page_width - panel_width * shown

    readonly property var rows: OptionRows.rows
    readonly property int last_row: rows.length - 1
    // The first row of the second section.
    readonly property int data_start: rows.findIndex(row => row.section !== rows[0].section)
    // The list's geometry, from the caption height c: rows 60 high, 4 apart, the second caption
    // 16 under the first section's rows and its rows 12 under it.
    readonly property real caption_height: settings_caption.implicitHeight
    readonly property real data_caption_y: caption_height + 32 + 64 * data_start + 16
    readonly property var row_y: rows.map((row, i) => i < data_start ? caption_height + 32 + 64 * i
                                                                     : data_caption_y + caption_height + 12 + 64 * (i - data_start))
    readonly property real list_height: row_y[last_row] + 68
    // The selected row's top; the last row's for anything outside the rows.
    readonly property real selected_row_y: row_y[selected_row >= 0 && selected_row <= last_row ? selected_row : last_row]

    width: page_width
    height: page_height
    visible: open || scrim.opacity > 0 || shown > 0

    Item {
        id: scrim
        objectName: "scrim"
        anchors.fill: parent
        opacity: page.open ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Theme.motion_scrim; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
        Rectangle {
            anchors.fill: parent
            // The list's own darker scrim and panel end, colours of no token.
            color: ColourRules.with_alpha("#07080b", 0.72)
        }
        CoverTouch {
            objectName: "scrim_touch"
            anchors.fill: parent
            enabled: page.open
            onTapped: page.back()
        }
    }

    BoxShadow {
        x: panel.x
        width: panel.width
        height: panel.height
        offset_x: -12
        blur: 30
        shadow_alpha: page.open ? 0.5 : 0
        Behavior on shadow_alpha { NumberAnimation { duration: Theme.motion_medium; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
    }

    Rectangle {
        id: panel
        objectName: "panel"
        x: page.panel_x
        width: page.panel_width
        height: page.page_height
        gradient: Gradient {
            GradientStop { position: 0; color: ColourRules.with_alpha(Theme.rail_surface, 0.97) }
            GradientStop { position: 1; color: ColourRules.rgba("#0F1116FC") }
        }

        // Nothing on the panel reaches the scrim.
        CoverTouch {
            objectName: "panel_touch"
            anchors.fill: parent
            enabled: page.open
        }
        Rectangle {
            width: 1
            height: parent.height
            color: Theme.sheet_edge_color
        }

        Item {
            id: header
            objectName: "header"
            width: parent.width
            readonly property real pair_height: title.implicitHeight + 4 + subtitle.implicitHeight
            readonly property real content_height: Math.max(76, pair_height)
            height: 26 + content_height + 22

            AppIcon {
                objectName: "app_icon"
                x: 26
                y: 26 + (header.content_height - 76) / 2
                size: 76
                accent: page.app_accent
                has_image: page.app_has_icon
                image: page.app_icon
                text: page.app_glyph !== "" ? page.app_glyph : "apps"
                glyph_mode: page.app_glyph === ""
            }
            LauncherText {
                id: title
                objectName: "title"
                x: 118
                y: 26 + (header.content_height - header.pair_height) / 2
                width: Math.max(0, header.width - 144)
                text: Labels.shown(page.header_title)
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 19 * Theme.ui_scale
                color: Theme.primary_text_color
            }
            LauncherText {
                id: subtitle
                objectName: "subtitle"
                x: 118
                y: title.y + title.implicitHeight + 4
                width: title.width
                text: Labels.shown(page.header_subtitle)
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font.family: Theme.mono_font_family
                font.weight: 800
                size: 12 * Theme.ui_scale
                color: Theme.secondary_text_color
            }
        }

        Separator {
            y: header.height
            width: parent.width
            height: 1
        }

        Flickable {
            id: list
            objectName: "list"
            y: header.height + 1
            width: parent.width
            height: Math.max(0, parent.height - y - hints.height)
            clip: true
            contentWidth: width
            contentHeight: Math.max(height, page.list_height)
            boundsBehavior: Flickable.StopAtBounds

            NumberAnimation {
                id: scroll
                objectName: "scroll_animation"
                target: list
                property: "contentY"
                duration: Theme.motion_medium
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.ease
            }
            function scroll_to(y) {
                scroll.stop()
                scroll.to = y
                scroll.start()
            }

            SectionLabel {
                id: settings_caption
                objectName: "settings_caption"
                x: 30
                y: 20
                width: Math.max(0, list.width - 46)
                text: page.rows[0].section
            }
            SectionLabel {
                objectName: "data_caption"
                x: 30
                y: page.data_caption_y
                width: Math.max(0, list.width - 46)
                text: page.rows[page.data_start].section
            }
            Repeater {
                model: page.rows
                delegate: AppSettingsRow {
                    required property var modelData
                    required property int index
                    objectName: "row" + index
                    x: 16
                    y: page.row_y[index]
                    width: Math.max(0, list.width - 32)
                    height: 60
                    row_index: index
                    row_icon: modelData.icon
                    row_title: modelData.title
                    // A row with a sheet leads on to it.
                    show_chevron: modelData.page !== OptionRows.None
                    destructive: modelData.danger
                    selected_row: page.selected_row
                    row_subtitle: ({ controls: page.controls_profile_name, permissions: "Manage app permissions",
                                     identity: page.identity_summary, graphics: page.graphics_summary,
                                     storage: "\u2014", clear_data: "Reset saves & cached files",
                                     uninstall: "Remove app from this device" })[modelData.id]
                    onActivated: page.row_activated(index)
                }
            }
        }

        GamepadHintBar {
            id: hints
            objectName: "hints"
            y: parent.height - height
            width: parent.width
            height: implicitHeight
            start_hints: page.keyboard_mouse_mode
                ? [{ glyph: "L", label: "Select", style: "accent" }, { glyph: "Esc", label: "Back", style: "neutral" }]
                : [{ glyph: "A", label: "Select", style: "accent" }, { glyph: "B", label: "Back", style: "neutral" }]
        }
    }

    // Back to the top at each opening; the selected row kept in view.
    ChangeTracker {
        watch: page.open
        onChange: value => { if (value) list.scroll_to(0) }
    }
    ChangeTracker {
        watch: page.selected_row
        onChange: value => {
            if (value < 0 || value > page.last_row)
                return
            const y = page.selected_row_y
            const view = list.height
            if (y < list.contentY)
                list.scroll_to(y)
            else if (y + 60 > view + list.contentY)
                list.scroll_to(Math.max(0, Math.min(list.contentHeight - view, y + 60 - view)))
        }
    }
}
