import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The launcher-wide settings page: a header card and the SYSTEM DEFAULTS, DIAGNOSTICS, STORAGE
// and ABOUT sections in one vertically scrolling column, at most 760 wide and centred. It shows
// what its host gives it and raises three callbacks; it keeps no state of its own.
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

    readonly property real column_width: Math.min(width, 760)
    readonly property real content_width: Math.max(0, column_width - 64)
    readonly property string website: "https://ostrane.io"
    readonly property string contact: "hello@ostrane.io"

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, sections.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: sections
            objectName: "sections"
            x: (page.width - page.column_width) / 2 + 32
            y: 24
            width: page.content_width
            spacing: 26

            // The header card.
            Rectangle {
                objectName: "header_card"
                Layout.fillWidth: true
                Layout.preferredHeight: header_row.implicitHeight + 44
                radius: 18
                border.width: 1
                border.color: "#242832"
                gradient: Gradient {
                    GradientStop { position: 0; color: ColourRules.with_alpha("#3ea6ff", 20 / 255) }
                    GradientStop { position: 1; color: ColourRules.with_alpha("#ffffff", 5 / 255) }
                }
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
                        // A soft blue glow 8 px lower, as fading rings.
                        Repeater {
                            model: 4
                            Rectangle {
                                required property int index
                                readonly property real grow: 3 * index
                                x: -grow
                                y: 8 - grow
                                width: 64 + 2 * grow
                                height: 64 + 2 * grow
                                radius: 18 + grow
                                color: ColourRules.with_alpha("#3ea6ff", 0.3 / (index + 2))
                            }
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
                        Text {
                            Layout.fillWidth: true
                            text: "Ostrane Korvo"
                            font.family: Theme.ui_font_family
                            font.weight: 800
                            font.pixelSize: 20 * Theme.ui_scale
                            color: "#f3f5f9"
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "App that allows to run Android apps and games."
                            wrapMode: Text.WordWrap
                            font.family: Theme.ui_font_family
                            font.weight: 700
                            font.pixelSize: Math.round(13.5 * Theme.ui_scale)
                            color: "#9aa0ad"
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "system_defaults"
                Layout.fillWidth: true
                spacing: 10
                SettingsSectionLabel { Layout.fillWidth: true; text: "SYSTEM DEFAULTS" }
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
                Text {
                    Layout.fillWidth: true
                    text: "These apply to every app. Individual apps can override them from their own options."
                    wrapMode: Text.WordWrap
                    font.family: Theme.ui_font_family
                    font.pixelSize: 12 * Theme.ui_scale
                    color: "#6b7280"
                }
            }

            ColumnLayout {
                objectName: "diagnostics"
                Layout.fillWidth: true
                spacing: 10
                SettingsSectionLabel { Layout.fillWidth: true; text: "DIAGNOSTICS" }
                SettingsSwitchRow {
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
                SettingsSectionLabel { Layout.fillWidth: true; text: "STORAGE" }
                SettingsStorageCard {
                    objectName: "storage_card"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                }
            }

            ColumnLayout {
                objectName: "about"
                Layout.fillWidth: true
                spacing: 14
                SettingsSectionLabel { Layout.fillWidth: true; text: "ABOUT" }
                Rectangle {
                    objectName: "links_card"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 120
                    radius: 16
                    color: ColourRules.with_alpha("#ffffff", 6 / 255)
                    border.width: 1
                    border.color: "#242832"
                    clip: true
                    Column {
                        anchors.fill: parent
                        SettingsLinkRow {
                            width: parent.width
                            show_border: true
                            icon: "language"
                            label: "Website"
                            value: page.website
                            value_color: "#7cc2ff"
                        }
                        SettingsLinkRow {
                            width: parent.width
                            show_border: false
                            icon: "mail"
                            label: "Contact"
                            value: page.contact
                            value_color: "#e7eaf0"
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
                        colour: "#6b7280"
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Korvo is an independent project and is not affiliated with, endorsed by, or sponsored by Google LLC. Android is a trademark of Google LLC."
                        wrapMode: Text.WordWrap
                        font.family: Theme.ui_font_family
                        font.pixelSize: 12 * Theme.ui_scale
                        color: "#6b7280"
                    }
                }
                // Replay welcome tour: shown, with nothing behind it yet.
                Rectangle {
                    objectName: "replay_row"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 44
                    radius: 13
                    color: "#1f2228"
                    border.width: 1
                    border.color: "#2c313a"
                    MouseArea { anchors.fill: parent }
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        MaterialIcon {
                            width: 18
                            height: 44
                            icon: "replay"
                            size: 18
                            colour: "#e7eaf0"
                        }
                        Text {
                            height: 44
                            text: "Replay welcome tour"
                            verticalAlignment: Text.AlignVCenter
                            font.family: Theme.ui_font_family
                            font.weight: 800
                            font.pixelSize: 14 * Theme.ui_scale
                            color: "#e7eaf0"
                        }
                    }
                }
            }
            Item { Layout.preferredHeight: 24 }
        }
    }
}
