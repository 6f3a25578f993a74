import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The STORAGE section's summary card. The launcher measures no storage, so every figure reads
// "—" and the usage bar is an empty track; the labels and the layout stay. A click raises
// `clicked`, which nothing handles.
GradientCard {
    id: card
    // The figures, "—" while nothing measures them.
    property string used_text: "\u2014"
    property string capacity_text: "\u2014"
    property string free_text: "\u2014"
    signal clicked()

    implicitHeight: column.implicitHeight + 40
    // The narrowest it lays out in: its rows' texts whole, inside its 20 px padding.
    readonly property real least_width: column.implicitWidth + 40
    fill: Theme.surface_gradient
    radius: Theme.logo_radius
    border_width: 1
    border_colour: Theme.track_border

    MouseArea {
        objectName: "touch"
        anchors.fill: parent
        onClicked: card.clicked()
    }
    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: Math.max(0, card.width - 40)
        spacing: 16
        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            Rectangle {
                Layout.preferredWidth: 52
                Layout.preferredHeight: 52
                Layout.alignment: Qt.AlignVCenter
                radius: 15
                border.width: 1
                color: ColourRules.with_alpha(Theme.accent_color, 0.13)
                border.color: ColourRules.with_alpha(Theme.accent_color, 0.28)
                MaterialIcon {
                    anchors.fill: parent
                    icon: "storage"
                    size: 26
                    colour: Theme.accent_light
                }
            }
            // The text column takes what the tile and the chevron leave, so the chevron ends the
            // row: a layout stretches no further than one of its cells may.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                LauncherText {
                    Layout.fillWidth: true
                    text: "Storage"
                    font.family: Theme.ui_font_family
                    font.weight: 800
                    size: 15.5 * Theme.ui_scale
                    color: Theme.primary_text_color
                }
                RowLayout {
                    spacing: 4
                    LauncherText {
                        objectName: "used"
                        text: card.used_text
                        font.family: Theme.ui_font_family
                        font.weight: 800
                        size: 12.5 * Theme.ui_scale
                        color: Theme.value_text_color
                    }
                    LauncherText {
                        objectName: "capacity"
                        text: "used of " + card.capacity_text
                        font.family: Theme.ui_font_family
                        font.weight: 700
                        size: 12.5 * Theme.ui_scale
                        color: Theme.secondary_text_color
                    }
                }
            }
            MaterialIcon {
                objectName: "chevron"
                Layout.fillHeight: true
                Layout.preferredWidth: 22
                icon: "chevron_right"
                size: 22
                colour: Theme.faint_text_color
            }
        }
        Rectangle {
            objectName: "bar"
            Layout.fillWidth: true
            Layout.preferredHeight: 10
            radius: 5
            color: Theme.inset_surface
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            RowLayout {
                spacing: 8
                Rectangle {
                    Layout.preferredWidth: 9
                    Layout.preferredHeight: 9
                    Layout.alignment: Qt.AlignVCenter
                    radius: 2
                    color: ColourRules.with_alpha(Theme.icon_color, 0.12)
                }
                LauncherText {
                    objectName: "free"
                    text: card.free_text + " free"
                    font.family: Theme.ui_font_family
                    font.weight: 700
                    size: 12.5 * Theme.ui_scale
                    color: Theme.body_text_color
                }
            }
            Item { Layout.fillWidth: true }
            LauncherText {
                text: "Tap for details"
                font.family: Theme.mono_font_family
                size: 11 * Theme.ui_scale
                color: Theme.dim_text_color
                verticalAlignment: Text.AlignVCenter
                Layout.fillHeight: true
            }
        }
    }
}
