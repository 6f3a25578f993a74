import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The launcher-wide settings page: a header card and the SYSTEM DEFAULTS, DIAGNOSTICS, STORAGE
// and ABOUT sections in one vertically scrolling column, at most 760 wide and centred. It shows
// what its host gives it and raises three callbacks; it keeps no state of its own, and keeps the
// switch row the keys focus in view.
Item {
    id: page
    property bool audio_diagnostics_enabled: false
    property string audio_diagnostics_error: ""
    property bool audio_diagnostics_focused: false
    property bool audio_diagnostics_loaded: false
    property bool audio_diagnostics_loading: false
    property bool audio_diagnostics_restart_needed: false
    property bool audio_diagnostics_saving: false
    property string audio_diagnostics_status: ""
    property bool graphics_diagnostics_enabled: false
    property string graphics_diagnostics_error: ""
    property bool graphics_diagnostics_focused: false
    property bool graphics_diagnostics_loaded: false
    property bool graphics_diagnostics_loading: false
    property bool graphics_diagnostics_restart_needed: false
    property bool graphics_diagnostics_saving: false
    property string graphics_diagnostics_status: ""
    signal set_audio_diagnostics(bool enabled)
    signal set_graphics_diagnostics(bool enabled)
    signal open_device_identity()

    // The narrowest the page lays out in, as its implicit width: the column's paddings around its
    // narrowest block, the header card with the whole product name beside the logo, the switch
    // rows at theirs, the storage card's and the ABOUT rows' texts whole. Given less, it is laid
    // out that wide and scrolls sideways. (Its own width is read from least_width, not from the
    // implicit width: the window sizes the page from the latter, and the page reading it back
    // while the window does so would make a loop.)
    readonly property real laid_width: Math.max(width, least_width)
    readonly property real column_width: Math.min(laid_width, 760)
    implicitWidth: least_width
    readonly property real least_width: 64 + Math.max(22 + 64 + 18 + product_name.implicitWidth + 22,
                                                      audio_row.least_width, graphics_row.least_width,
                                                      storage_card.least_width,
                                                      website_row.least_width, contact_row.least_width)
    readonly property real content_width: Math.max(0, column_width - 64)
    readonly property string website: "https://ostrane.io"
    readonly property string contact: "hello@ostrane.io"

    // The switch row the keys have focused, and its band in the scrolled column (0 × 0 while
    // neither has the focus). A move of the focus brings the band into view, and so does the
    // focused row growing by its result line (an error under the description), so that what
    // Return did is seen rather than left below the page's foot, under the hint bar.
    readonly property Item focused_row: audio_diagnostics_focused ? audio_row
                                        : graphics_diagnostics_focused ? graphics_row : null
    readonly property rect focused_band: focused_row
        ? Qt.rect(0, sections.y + diagnostics.y + focused_row.y, 0, focused_row.height) : Qt.rect(0, 0, 0, 0)
    ChangeTracker {
        watch: page.focused_band
        onChange: band => { if (page.focused_row) scroller.keep_in_view(band.y, band.height) }
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        clip: true
        contentWidth: page.laid_width
        flickableDirection: Flickable.AutoFlickIfNeeded
        contentHeight: Math.max(height, sections.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds

        NumberAnimation {
            id: scroll
            objectName: "scroll_animation"
            target: scroller
            property: "contentY"
            duration: Theme.motion_medium
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.ease
        }
        // Where the view stood before the scroll that runs. A band that changes meanwhile (the
        // page laid out anew just after it opened, a result line) is kept in view from there, as
        // far as it needs and no further: a band measured before the layout settled leaves no
        // scroll of its own behind.
        property real scroll_origin: 0
        function keep_in_view(top, band_height) {
            const from = scroll.running ? scroll_origin : contentY
            let to = from
            if (top < from)
                to = top
            else if (top + band_height > from + height)
                to = Math.max(0, Math.min(contentHeight - height, top + band_height - height))
            if (to === (scroll.running ? scroll.to : contentY))
                return
            scroll_origin = from
            scroll.stop()
            scroll.to = to
            scroll.start()
        }

        ColumnLayout {
            id: sections
            objectName: "sections"
            x: (page.laid_width - page.column_width) / 2 + 32
            y: 24
            width: page.content_width
            spacing: 26

            // The header card.
            GradientCard {
                objectName: "header_card"
                Layout.fillWidth: true
                Layout.preferredHeight: header_row.implicitHeight + 44
                fill: Theme.surface_gradient
                radius: Theme.logo_radius
                border_width: 1
                border_colour: Theme.track_border
                RowLayout {
                    id: header_row
                    x: 22
                    y: 22
                    width: parent.width - 44
                    spacing: 18
                    Item {
                        Layout.preferredWidth: 64
                        Layout.preferredHeight: 64
                        Layout.alignment: Qt.AlignVCenter
                        BoxShadow {
                            objectName: "logo_glow"
                            width: 64
                            height: 64
                            radius: Theme.logo_radius
                            offset_y: 8
                            blur: 22
                            colour: Theme.accent_color
                            shadow_alpha: 0.3
                        }
                        ProductLogo {
                            objectName: "logo"
                            size: 64
                            width: 64
                            height: 64
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 4
                        LauncherText {
                            id: product_name
                            objectName: "product_name"
                            Layout.fillWidth: true
                            text: "Ostrane Korvo"
                            font.family: Theme.ui_font_family
                            font.weight: 800
                            size: 20 * Theme.ui_scale
                            color: Theme.primary_text_color
                        }
                        LauncherText {
                            Layout.fillWidth: true
                            text: "App that allows to run Android apps and games."
                            wrapMode: Text.WordWrap
                            font.family: Theme.ui_font_family
                            font.weight: 700
                            size: 13.5 * Theme.ui_scale
                            color: Theme.body_text_color
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "system_defaults"
                Layout.fillWidth: true
                spacing: 10
                SectionLabel { Layout.fillWidth: true; text: "SYSTEM DEFAULTS" }
                SettingsNavRow {
                    objectName: "device_identity_row"
                    Layout.fillWidth: true
                    icon: "smartphone"
                    title: "Device identity"
                    value: "Platform default"
                    onClicked: page.open_device_identity()
                }
                SettingsNavRow {
                    objectName: "graphics_mode_row"
                    Layout.fillWidth: true
                    enabled: false
                    icon: "display_settings"
                    title: "Graphics mode"
                    value: "Auto"
                }
                LauncherText {
                    Layout.fillWidth: true
                    text: "These apply to every app. Individual apps can override them from their own options."
                    wrapMode: Text.WordWrap
                    font.family: Theme.ui_font_family
                    size: 12 * Theme.ui_scale
                    color: Theme.dim_text_color
                }
            }

            ColumnLayout {
                id: diagnostics
                objectName: "diagnostics"
                Layout.fillWidth: true
                spacing: 10
                SectionLabel { Layout.fillWidth: true; text: "DIAGNOSTICS" }
                SettingsSwitchRow {
                    id: audio_row
                    objectName: "audio_row"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    icon: "bug_report"
                    title: "Detailed audio diagnostics"
                    description: "Collects detailed audio logs for troubleshooting. May affect performance."
                    checked: page.audio_diagnostics_enabled
                    loaded: page.audio_diagnostics_loaded
                    loading: page.audio_diagnostics_loading
                    saving: page.audio_diagnostics_saving
                    restart_needed: page.audio_diagnostics_restart_needed
                    focused: page.audio_diagnostics_focused
                    status: page.audio_diagnostics_status
                    error_text: page.audio_diagnostics_error
                    status_caption_name: "SettingsRowCaptionA"
                    error_caption_name: "SettingsRowCaptionB"
                    onToggled: enabled => page.set_audio_diagnostics(enabled)
                }
                SettingsSwitchRow {
                    id: graphics_row
                    objectName: "graphics_row"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    icon: "display_settings"
                    title: "Detailed graphics diagnostics"
                    description: "Collects graphics tracing and automatically writes a local diagnostic bundle on a normal Korvo exit. It never captures pixels."
                    checked: page.graphics_diagnostics_enabled
                    loaded: page.graphics_diagnostics_loaded
                    loading: page.graphics_diagnostics_loading
                    saving: page.graphics_diagnostics_saving
                    restart_needed: page.graphics_diagnostics_restart_needed
                    focused: page.graphics_diagnostics_focused
                    status: page.graphics_diagnostics_status
                    error_text: page.graphics_diagnostics_error
                    status_caption_name: "SettingsRowCaptionC"
                    error_caption_name: "SettingsRowCaptionD"
                    onToggled: enabled => page.set_graphics_diagnostics(enabled)
                }
            }

            ColumnLayout {
                objectName: "storage"
                Layout.fillWidth: true
                spacing: 10
                SectionLabel { Layout.fillWidth: true; text: "STORAGE" }
                SettingsStorageCard {
                    id: storage_card
                    objectName: "storage_card"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                }
            }

            ColumnLayout {
                objectName: "about"
                Layout.fillWidth: true
                spacing: 14
                SectionLabel { Layout.fillWidth: true; text: "ABOUT" }
                // Clipped to its own rounded corners: its rows draw nothing outside them.
                Rectangle {
                    objectName: "links_card"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 120
                    radius: Theme.panel_radius
                    color: Theme.faint_overlay
                    border.width: 1
                    border.color: Theme.track_border
                    clip: true
                    Column {
                        anchors.fill: parent
                        SettingsLinkRow {
                            id: website_row
                            objectName: "website_row"
                            width: parent.width
                            show_border: true
                            top_clip_radius: Theme.panel_radius
                            icon: "language"
                            label: "Website"
                            value: page.website
                            value_color: Theme.link_color
                        }
                        SettingsLinkRow {
                            id: contact_row
                            objectName: "contact_row"
                            width: parent.width
                            show_border: false
                            bottom_clip_radius: Theme.panel_radius
                            icon: "mail"
                            label: "Contact"
                            value: page.contact
                            value_color: Theme.icon_color
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    MaterialIcon {
                        Layout.fillHeight: true
                        Layout.preferredWidth: 18
                        icon: "info"
                        size: 18
                        colour: Theme.dim_text_color
                    }
                    LauncherText {
                        Layout.fillWidth: true
                        text: "Korvo is an independent project and is not affiliated with, endorsed by, or sponsored by Google LLC. Android is a trademark of Google LLC."
                        wrapMode: Text.WordWrap
                        font.family: Theme.ui_font_family
                        size: 12 * Theme.ui_scale
                        color: Theme.dim_text_color
                    }
                }
                // Replay welcome tour: shown, with nothing behind it yet.
                Rectangle {
                    objectName: "replay_row"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 44
                    radius: Theme.button_radius
                    color: Theme.raised_surface
                    border.width: 1
                    border.color: Theme.card_border
                    MouseArea { anchors.fill: parent }
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        MaterialIcon {
                            width: 18
                            height: 44
                            icon: "replay"
                            size: 18
                            colour: Theme.icon_color
                        }
                        LauncherText {
                            height: 44
                            text: "Replay welcome tour"
                            verticalAlignment: Text.AlignVCenter
                            font.family: Theme.ui_font_family
                            font.weight: 800
                            size: 14 * Theme.ui_scale
                            color: Theme.icon_color
                        }
                    }
                }
            }
            Item { Layout.preferredHeight: 24 }
        }
    }
}
