pragma ComponentBehavior: Bound
import QtQuick
import Korvo.Launcher

// The storage sheet of one app: its total use and breakdown, the device's storage, a note and a
// "Clear data" button, in the option sheets' frame. No request reports what an app stores, so
// every figure reads "—" and the bars stay empty; the legend, the texts and the button are there.
// The page takes no focus: Back closes it through the shell, the button is for the pointer.
Item {
    id: page
    property string app_name: ""
    property bool keyboard_mouse_mode: false
    property bool open: false
    property real page_width: 0
    property real page_height: 0
    signal request_clear_data()
    signal back()

    readonly property string unknown: "\u2014"
    // The shares of the usage bar (app files, saved data, cache) and of the device's fill.
    readonly property var usage_shares: [0, 0, 0]
    readonly property real device_share: 0

    width: page_width
    height: page_height

    OptionSheet {
        id: frame
        sheet_open: page.open
        sheet_width: page.page_width
        sheet_height: page.page_height
        sheet_title: "Storage"
        sheet_subtitle: page.app_name
        desktop_mode: page.keyboard_mouse_mode
        desktop_hints: [{ glyph: "Esc", label: "Back", style: "neutral" }]
        gamepad_hints: [{ glyph: "B", label: "Back", style: "neutral" }]
        onClose_requested: page.back()

        Flickable {
            id: scroll
            objectName: "scroll"
            anchors.fill: parent
            clip: true
            contentWidth: Math.max(width, column.width + 44)
            contentHeight: Math.max(height, column.height + 22 + 16)
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                objectName: "column"
                x: 22
                y: 22
                width: Math.max(0, scroll.width - 44)

                SectionLabel {
                    width: column.width
                    text: "TOTAL USED"
                }
                Item { width: 1; height: 6 }
                LauncherText {
                    objectName: "total"
                    width: column.width
                    text: page.unknown
                    horizontalAlignment: Text.AlignLeft
                    font.family: Theme.ui_font_family
                    font.weight: 800
                    size: 38 * Theme.ui_scale
                    letter_spacing: -0.5
                    color: Theme.bright_text_color
                }
                Item { width: 1; height: 18 }
                // App files, saved data and cache side by side, in the swatches' colours.
                Rectangle {
                    objectName: "usage_bar"
                    width: column.width
                    height: 12
                    radius: 6
                    color: Theme.inset_surface
                    border.width: 1
                    border.color: ColourRules.with_alpha(Theme.icon_color, 0.05)
                    clip: true
                    Row {
                        Repeater {
                            model: [Theme.accent_color, Theme.success_color, Theme.gold_color]
                            delegate: Rectangle {
                                required property int index
                                required property string modelData
                                objectName: "usage_segment" + index
                                width: column.width * page.usage_shares[index]
                                height: 12
                                color: modelData
                            }
                        }
                    }
                }
                Item { width: 1; height: 18 }
                Column {
                    objectName: "breakdown"
                    width: column.width
                    spacing: 8
                    Repeater {
                        model: [
                            { colour: Theme.accent_color, title: "App files", subtitle: "Installed package" },
                            { colour: Theme.success_color, title: "Saved data", subtitle: "Saves, profiles & settings" },
                            { colour: Theme.gold_color, title: "Cache", subtitle: "Temporary & downloaded files" }
                        ]
                        delegate: StorageSummaryBlock {
                            required property var modelData
                            width: column.width
                            height: Math.max(62, implicitHeight)
                            swatch_color: modelData.colour
                            title: modelData.title
                            subtitle: modelData.subtitle
                            size_text: page.unknown
                        }
                    }
                }
                Item { width: 1; height: 22 }
                Separator {
                    width: column.width
                    height: 1
                }
                Item { width: 1; height: 22 }
                SectionLabel {
                    width: column.width
                    text: "DEVICE STORAGE"
                }
                Item { width: 1; height: 12 }
                Item {
                    id: free_row
                    objectName: "free_row"
                    width: column.width
                    height: Math.max(free_amount.implicitHeight, free_word.implicitHeight, used.implicitHeight)
                    LauncherText {
                        id: free_amount
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.unknown
                        horizontalAlignment: Text.AlignLeft
                        font.family: Theme.ui_font_family
                        font.weight: 800
                        size: 15 * Theme.ui_scale
                        color: Theme.icon_color
                    }
                    LauncherText {
                        id: free_word
                        x: free_amount.width + 6
                        width: Math.max(0, used.x - 6 - x)
                        anchors.verticalCenter: parent.verticalCenter
                        text: "free"
                        horizontalAlignment: Text.AlignLeft
                        font.family: Theme.ui_font_family
                        font.weight: 700
                        size: 15 * Theme.ui_scale
                        color: Theme.secondary_text_color
                    }
                    LauncherText {
                        id: used
                        objectName: "used"
                        x: free_row.width - width
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.unknown + " / " + page.unknown
                        horizontalAlignment: Text.AlignLeft
                        font.family: Theme.mono_font_family
                        size: 12 * Theme.ui_scale
                        color: Theme.secondary_text_color
                    }
                }
                Item { width: 1; height: 11 }
                Rectangle {
                    objectName: "device_bar"
                    width: column.width
                    height: 10
                    radius: 5
                    color: Theme.inset_surface
                    border.width: 1
                    border.color: ColourRules.with_alpha(Theme.icon_color, 0.05)
                    clip: true
                    Rectangle {
                        objectName: "device_fill"
                        width: column.width * page.device_share
                        height: 10
                        radius: 5
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            // The bar's own slate gradient; no token holds it.
                            GradientStop { position: 0; color: "#3a5168" }
                            GradientStop { position: 1; color: "#5a6f86" }
                        }
                    }
                }
                Item { width: 1; height: 10 }
                LauncherText {
                    width: column.width
                    text: "Frees up automatically as you remove apps and cached files."
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.WordWrap
                    font.family: Theme.ui_font_family
                    font.weight: 700
                    size: 11.5 * Theme.ui_scale
                    color: Theme.secondary_text_color
                }
                Item { width: 1; height: 24 }
                Rectangle {
                    id: button
                    objectName: "clear_data"
                    width: column.width
                    height: 48
                    radius: Theme.button_radius
                    border.width: 1
                    border.color: ColourRules.with_alpha(Theme.danger_color, 0.35)
                    color: ColourRules.with_alpha(Theme.danger_color, button_touch.containsMouse ? 0.2 : 0.13)
                    Behavior on color { ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
                    MouseArea {
                        id: button_touch
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.request_clear_data()
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "delete_sweep"
                            size: 18
                            colour: Theme.danger_color
                        }
                        LauncherText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Clear data"
                            horizontalAlignment: Text.AlignLeft
                            font.family: Theme.ui_font_family
                            font.weight: 800
                            size: 14.5 * Theme.ui_scale
                            color: Theme.danger_color
                        }
                    }
                }
            }
        }
    }
}
