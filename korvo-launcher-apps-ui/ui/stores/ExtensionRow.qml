import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// One extension as a card: the "extension" glyph tile, the name with its version, one line of
// state, and at the right at most one control: the progress while installing, the delete control
// when installed, else its action. A right-button press anywhere asks for its menu.
Item {
    id: row
    // The extension's record: display_name, extension_id, initial, status_text, action_id,
    // action_label, status_detail, version, installed, installing, live_enabled, running.
    property var extension: ({})
    // Every read of the record is guarded: a delegate whose row has been removed finds it null
    // while its parts still read it.
    property bool desktop_layout: false
    signal launch_action(string extension_id, string action_id)
    // A point in the row's coordinates.
    signal open_context_menu(string extension_id, bool installed, bool installing, real x, real y)

    readonly property bool installing: extension?.installing === true
    readonly property bool installed: extension?.installed === true
    readonly property string status_text: extension?.status_text || ""
    readonly property string action_id: extension?.action_id || ""
    readonly property string state_line: {
        if (installing || status_text !== "")
            return status_text
        if ((extension?.status_detail || "") !== "")
            return extension?.status_detail
        if (extension?.running === true)
            return "Running"
        return extension?.live_enabled === true ? "Installed, live enabled" : "Installed, live disabled"
    }

    implicitHeight: Math.max(88, content.implicitHeight + 28)
    implicitWidth: content.implicitWidth + 32
    // The narrowest the card lays out in: its paddings and spacings, the icon, the least of its
    // name with the whole version after it, and its controls as narrow as they go.
    readonly property real fixed_width: 16 + 58 + 16 + 16 + 16
    // The least its name gets: a few letters before the ellipsis, never elided to nothing.
    readonly property real least_name_width: 56 * Theme.ui_scale
    readonly property real text_least: row.least_name_width
                                       + (version.item ? 8 + Math.ceil(version.implicitWidth) : 0)
    readonly property real least_width: fixed_width + text_least + controls.least

    function ask_menu(x, y) {
        row.open_context_menu(row.extension?.extension_id || "", row.installed, row.installing, x, y)
    }

    Rectangle {
        objectName: "card"
        anchors.fill: parent
        radius: Theme.card_corner_radius
        color: Theme.hover_overlay
        border.width: 1
        border.color: Theme.track_border

        MouseArea {
            objectName: "touch_area"
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onPressed: mouse => row.ask_menu(mouse.x, mouse.y)
        }

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 14
            anchors.bottomMargin: 14
            spacing: 16

            Item {
                Layout.preferredWidth: 58
                Layout.preferredHeight: 58
                Layout.alignment: Qt.AlignVCenter
                AppIcon {
                    objectName: "icon"
                    size: 58
                    // The extension tile's slate, a colour of no token.
                    accent: "#8591b0"
                    glyph_mode: true
                    text: "extension"
                    dimmed: row.installing
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                RowLayout {
                    objectName: "name_line"
                    Layout.fillWidth: true
                    spacing: 8
                    LauncherText {
                        objectName: "name"
                        Layout.fillWidth: true
                        text: Labels.shown(row.extension?.display_name)
                        font.family: Theme.ui_font_family
                        font.weight: 800
                        size: 16 * Theme.ui_scale
                        color: Theme.primary_text_color
                        elide: Text.ElideRight
                    }
                    // Centred on the line at its own height: filling the line's height would make
                    // the line taller than its texts.
                    Conditional {
                        id: version
                        objectName: "version"
                        Layout.alignment: Qt.AlignVCenter
                        condition: (row.extension?.version || "") !== "" && !row.installing
                        // qmllint disable unqualified
                        sourceComponent: Component { ExtensionRowVersion { version: row.extension?.version || "" } }
                        // qmllint enable unqualified
                    }
                }
                LauncherText {
                    objectName: "state_line"
                    Layout.fillWidth: true
                    text: Labels.shown(row.state_line)
                    font.family: Theme.ui_font_family
                    font.weight: 700
                    size: 13 * Theme.ui_scale
                    color: row.installing ? Theme.accent_light : Theme.muted_text_color
                    elide: Text.ElideRight
                }
            }
            // 248 px for the controls where the name has room beside them; else the delete
            // control or the action button takes what it needs and an install's progress what the
            // name leaves it, down to its least: the name and state line keep the rest, never less
            // than their least, and the delete button stays inside the card.
            Item {
                id: controls
                objectName: "controls"
                readonly property real least: row.installing ? 120 : Math.max(delete_control.implicitWidth, action.implicitWidth)
                readonly property real shown_width: row.width >= row.fixed_width + 160 + 248 ? 248
                    : row.installing ? Math.max(least, Math.min(248, row.width - row.fixed_width - row.text_least))
                    : least
                Layout.preferredWidth: shown_width
                Layout.minimumWidth: shown_width
                Layout.maximumWidth: shown_width
                Layout.fillHeight: true
                Conditional {
                    id: progress
                    objectName: "progress"
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                    condition: row.installing
                    // qmllint disable unqualified
                    sourceComponent: Component { ExtensionRowProgress { status_text: row.status_text } }
                    // qmllint enable unqualified
                }
                Conditional {
                    id: delete_control
                    objectName: "delete_control"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    condition: row.installed && !row.installing
                    // qmllint disable unqualified
                    sourceComponent: Component {
                        ExtensionRowDeleteControl {
                            action_label: row.extension?.action_label || ""
                            has_action: row.action_id !== ""
                            show_button_glyph: !row.desktop_layout
                            onLaunch_action: row.launch_action(row.extension?.extension_id, row.action_id)
                            onDelete_clicked: (x, y) => {
                                const at = mapToItem(row, x, y)
                                row.ask_menu(at.x, at.y)
                            }
                        }
                    }
                    // qmllint enable unqualified
                }
                Conditional {
                    id: action
                    objectName: "action"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    condition: !row.installing && !row.installed && row.action_id !== ""
                    // qmllint disable unqualified
                    sourceComponent: Component {
                        RowActionButton {
                            objectName: "ExtensionRowActionButton"
                            label: row.extension?.action_label || ""
                            show_button_glyph: !row.desktop_layout
                            onClicked: row.launch_action(row.extension?.extension_id, row.action_id)
                        }
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }
}
