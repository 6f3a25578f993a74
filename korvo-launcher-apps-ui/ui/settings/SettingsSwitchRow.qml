import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// One diagnostics switch row of the settings page. It only shows the state it is given and asks
// for the opposite of the value shown (`toggled`); the switch moves once the application
// publishes the saved value. It takes input only once loaded and while nothing is in flight.
// Below the description exactly one caption exists: the status line (gold while a restart is
// needed) or, while there is one, the error in red.
Item {
    id: row
    property string icon: ""
    property string title: ""
    property string description: ""
    property bool checked: false
    property bool loaded: false
    property bool loading: false
    property bool saving: false
    property bool restart_needed: false
    property bool focused: false
    property string status: ""
    property string error_text: ""
    // The captions' names, so a test finds each row's own.
    property string status_caption_name: ""
    property string error_caption_name: ""
    readonly property bool switch_enabled: loaded && !loading && !saving
    readonly property real knob_x: checked ? 26 : 4
    signal toggled(bool enabled)

    function activate() {
        if (switch_enabled)
            toggled(!checked)
    }

    // Its fixed height, or taller where its texts wrap to more lines than that holds (a narrow
    // page): the card always holds its captions, with the padding above them below them too.
    implicitHeight: Math.max(error_text.length === 0 ? 136 : 158, texts.y + texts.implicitHeight + texts.y)
    // The least its title gets (a few letters before the ellipsis, never elided to nothing), and
    // so the narrowest the row lays out in: the tile, the title and the switch inside its padding.
    readonly property real least_title_width: 56 * Theme.ui_scale
    readonly property real least_width: 16 + 44 + 16 + least_title_width + 16 + 52 + 16
    opacity: switch_enabled ? 1 : 0.65

    Rectangle {
        id: card
        objectName: "card"
        anchors.fill: parent
        radius: Theme.card_corner_radius
        color: row.focused ? ColourRules.with_alpha(Theme.accent_color, 0.09) : Theme.hover_overlay
        border.color: row.focused ? Theme.accent_color : Theme.track_border
        border.width: row.focused ? 2 : 1
        Accessible.role: Accessible.CheckBox
        Accessible.name: row.title
        Accessible.description: row.description
        Accessible.checkable: true
        Accessible.checked: row.checked
        Accessible.onPressAction: row.activate()
        Accessible.onToggleAction: row.activate()

        MouseArea {
            objectName: "touch"
            anchors.fill: parent
            enabled: row.switch_enabled
            cursorShape: row.switch_enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: row.activate()
        }
        ColumnLayout {
            id: texts
            objectName: "texts"
            x: 16
            y: 12
            width: Math.max(0, row.width - 32)
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                SettingsIconBox {
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredWidth: 44
                    icon: row.icon
                }
                LauncherText {
                    objectName: "title"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    text: row.title
                    elide: Text.ElideRight
                    font.family: Theme.ui_font_family
                    font.weight: 800
                    size: 15.5 * Theme.ui_scale
                    color: Theme.primary_text_color
                }
                Rectangle {
                    objectName: "track"
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 52
                    Layout.preferredHeight: 30
                    radius: 15
                    color: row.checked ? Theme.accent_color : Theme.inset_surface
                    Rectangle {
                        objectName: "knob"
                        x: row.knob_x
                        y: 4
                        width: 22
                        height: 22
                        radius: Theme.item_radius
                        color: row.checked ? Theme.on_accent_color : Theme.body_text_color
                        Behavior on x {
                            NumberAnimation {
                                duration: Theme.motion_fast
                                easing.type: Easing.Bezier
                                easing.bezierCurve: Theme.ease
                            }
                        }
                    }
                }
            }
            LauncherText {
                objectName: "description"
                Layout.fillWidth: true
                text: row.description
                wrapMode: Text.WordWrap
                font.family: Theme.ui_font_family
                size: 12 * Theme.ui_scale
                color: Theme.secondary_text_color
            }
            Conditional {
                objectName: row.status_caption_name
                Layout.fillWidth: true
                condition: row.error_text.length === 0
                // qmllint disable unqualified
                sourceComponent: LauncherText {
                    text: row.status
                    wrapMode: Text.WordWrap
                    font.family: Theme.mono_font_family
                    size: 11 * Theme.ui_scale
                    color: row.restart_needed ? Theme.gold_color : Theme.dim_text_color
                }
                // qmllint enable unqualified
            }
            Conditional {
                objectName: row.error_caption_name
                Layout.fillWidth: true
                condition: row.error_text.length !== 0
                // qmllint disable unqualified
                sourceComponent: LauncherText {
                    text: row.error_text
                    wrapMode: Text.WordWrap
                    font.family: Theme.mono_font_family
                    size: 11 * Theme.ui_scale
                    color: Theme.danger_color
                }
                // qmllint enable unqualified
            }
        }
    }
}
