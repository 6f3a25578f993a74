import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// A 74 px row that leads to another page: icon tile, title over value, chevron. The whole row
// is one click target while enabled. Disabled it only shows its value: the resting fill whatever
// the pointer does, its tile and chevron faded, and its texts as readable as on any other row (a
// pale fill under them left the grey value unreadable).
Rectangle {
    id: row
    property string icon: ""
    property string title: ""
    property string value: ""
    signal clicked()

    implicitHeight: 74
    height: 74
    radius: Theme.card_corner_radius
    border.width: 1
    border.color: Theme.track_border
    color: enabled && touch.containsMouse ? ColourRules.with_alpha(Theme.accent_color, 0.09) : Theme.hover_overlay

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        enabled: row.enabled
        hoverEnabled: true
        cursorShape: row.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: row.clicked()
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16
        SettingsIconBox {
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 44
            opacity: row.enabled ? 1 : 0.5
            icon: row.icon
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            LauncherText {
                objectName: "title"
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 15.5 * Theme.ui_scale
                color: Theme.primary_text_color
            }
            LauncherText {
                objectName: "value"
                Layout.fillWidth: true
                text: row.value
                elide: Text.ElideRight
                font.family: Theme.ui_font_family
                font.weight: 700
                size: 12.5 * Theme.ui_scale
                color: Theme.secondary_text_color
            }
        }
        MaterialIcon {
            Layout.fillHeight: true
            Layout.preferredWidth: 22
            opacity: row.enabled ? 1 : 0.5
            icon: "chevron_right"
            size: 22
            colour: Theme.faint_text_color
        }
    }
}
