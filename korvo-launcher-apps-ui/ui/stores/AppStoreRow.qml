import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// One app store as a card: its icon tile, name and description (or install status), and at the
// right one control by its state: the progress while installing, else Open when installed, else
// Install. A click on an installed store's card opens it too.
Item {
    id: row
    // The store's record: display_name, store_id, initial, status_text, short_description, icon,
    // has_icon, installed, installing.
    property var store: ({})
    property bool focused: false
    property bool desktop_layout: false
    signal open_store()
    signal install_store()

    readonly property bool installing: store.installing === true
    readonly property bool installed: store.installed === true
    readonly property string status_text: store.status_text || ""

    implicitHeight: Math.max(88, content.implicitHeight + 28)
    implicitWidth: content.implicitWidth + 32
    // The narrowest the card lays out in: its paddings and spacings, the icon, the least of its
    // name, and its control as narrow as it goes.
    readonly property real fixed_width: 16 + 58 + 16 + 16 + 16
    // The least its name gets: a few letters before the ellipsis, never elided to nothing.
    readonly property real least_name_width: 56 * Theme.ui_scale
    readonly property real least_width: fixed_width + row.least_name_width + store_controls.least

    Rectangle {
        objectName: "card"
        anchors.fill: parent
        radius: Theme.card_corner_radius
        color: row.focused ? ColourRules.with_alpha(Theme.accent_color, 23 / 255) : Theme.hover_overlay
        border.width: row.focused ? 2 : 1
        border.color: row.focused ? Theme.accent_color : Theme.track_border

        MouseArea {
            objectName: "touch_area"
            anchors.fill: parent
            enabled: row.installed
            onClicked: row.open_store()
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
                    image: row.store.icon || ""
                    has_image: row.store.has_icon === true
                    text: row.store.initial || ""
                    dimmed: row.installing
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                LauncherText {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: Labels.shown(row.store.display_name)
                    font.family: Theme.ui_font_family
                    font.weight: 800
                    size: 16 * Theme.ui_scale
                    color: Theme.primary_text_color
                    elide: Text.ElideRight
                }
                LauncherText {
                    objectName: "description"
                    Layout.fillWidth: true
                    text: Labels.shown(row.installing || row.status_text !== "" ? row.status_text : row.store.short_description)
                    font.family: Theme.ui_font_family
                    font.weight: 700
                    size: 13 * Theme.ui_scale
                    color: row.installing ? Theme.accent_light : Theme.muted_text_color
                    elide: Text.ElideRight
                }
            }
            // 190 px for the control where the name has room beside it; else an Open or Install
            // button takes what it needs and an install's progress what the name leaves it, down
            // to its least: the name and description keep the rest, never less than their least.
            Item {
                id: store_controls
                objectName: "controls"
                readonly property real least: row.installing ? 120 : Math.max(open.implicitWidth, install.implicitWidth)
                readonly property real shown_width: row.width >= row.fixed_width + 160 + 190 ? 190
                    : row.installing ? Math.max(least, Math.min(190, row.width - row.fixed_width - row.least_name_width))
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
                    sourceComponent: Component { AppStoreRowProgress { status_text: row.status_text } }
                    // qmllint enable unqualified
                }
                Conditional {
                    id: open
                    objectName: "open"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    condition: !row.installing && row.installed
                    // qmllint disable unqualified
                    sourceComponent: Component {
                        AppStoreOpenButton {
                            show_button_glyph: !row.desktop_layout
                            onClicked: row.open_store()
                        }
                    }
                    // qmllint enable unqualified
                }
                Conditional {
                    id: install
                    objectName: "install"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    condition: !row.installing && !row.installed
                    // qmllint disable unqualified
                    sourceComponent: Component {
                        AppStoreInstallButton {
                            show_button_glyph: !row.desktop_layout
                            onClicked: row.install_store()
                        }
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }
}
