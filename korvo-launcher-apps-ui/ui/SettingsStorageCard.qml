import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The STORAGE section's summary card. The launcher measures no storage, so every figure reads
// "—" and the usage bar is an empty track; the labels and the layout stay. A click raises
// `clicked`, which nothing handles. The card's tint runs top to bottom.
Rectangle {
    id: card
    // The figures, "—" while nothing measures them.
    property string used_text: "\u2014"
    property string capacity_text: "\u2014"
    property string free_text: "\u2014"
    signal clicked()

    implicitHeight: column.implicitHeight + 40
    radius: 18
    border.width: 1
    border.color: "#242832"
    gradient: Gradient {
        orientation: Gradient.Vertical
        GradientStop { position: 0; color: Qt.rgba(0x3e / 255, 0xa6 / 255, 1, 20 / 255) }
        GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 5 / 255) }
    }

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
                color: Qt.rgba(0x3e / 255, 0xa6 / 255, 1, 0.13)
                border.color: Qt.rgba(0x3e / 255, 0xa6 / 255, 1, 0.28)
                MaterialIcon {
                    anchors.fill: parent
                    icon: "storage"
                    size: 26
                    colour: "#7cc2ff"
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                Text {
                    text: "Storage"
                    font.family: Theme.ui_font_family
                    font.weight: 800
                    font.pixelSize: Math.round(15.5 * Theme.ui_scale)
                    color: "#f3f5f9"
                }
                RowLayout {
                    spacing: 4
                    Text {
                        objectName: "used"
                        text: card.used_text
                        textFormat: Text.PlainText
                        font.family: Theme.ui_font_family
                        font.weight: 800
                        font.pixelSize: Math.round(12.5 * Theme.ui_scale)
                        color: "#cdd2dc"
                    }
                    Text {
                        objectName: "capacity"
                        text: "used of " + card.capacity_text
                        textFormat: Text.PlainText
                        font.family: Theme.ui_font_family
                        font.weight: 700
                        font.pixelSize: Math.round(12.5 * Theme.ui_scale)
                        color: "#7e8492"
                    }
                }
            }
            MaterialIcon {
                Layout.fillHeight: true
                Layout.preferredWidth: 22
                icon: "chevron_right"
                size: 22
                colour: "#565c68"
            }
        }
        Rectangle {
            objectName: "bar"
            Layout.fillWidth: true
            Layout.preferredHeight: 10
            radius: 5
            color: "#11141b"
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
                    color: Qt.rgba(0xe7 / 255, 0xea / 255, 0xf0 / 255, 0.12)
                }
                Text {
                    objectName: "free"
                    text: card.free_text + " free"
                    textFormat: Text.PlainText
                    font.family: Theme.ui_font_family
                    font.weight: 700
                    font.pixelSize: Math.round(12.5 * Theme.ui_scale)
                    color: "#9aa0ad"
                }
            }
            Item { Layout.fillWidth: true }
            Text {
                text: "Tap for details"
                font.family: Theme.mono_font_family
                font.pixelSize: 11 * Theme.ui_scale
                color: "#6b7280"
                verticalAlignment: Text.AlignVCenter
                Layout.fillHeight: true
            }
        }
    }
}
