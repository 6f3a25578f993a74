import QtQuick
import Korvo.Launcher

// One card of the profile chooser: a title, an optional detail line under it and the chosen
// mark at the end. The "No profile" card is the same card with its own texts.
Rectangle {
    id: card
    property string title: ""
    property string detail: ""
    property bool chosen: false
    property bool focused: false
    property real minimum_height: (detail !== "" ? 64 : 52) * Theme.ui_scale
    signal chosen_clicked()

    implicitHeight: Math.max(minimum_height, texts.implicitHeight + 16)
    height: implicitHeight
    radius: Theme.card_corner_radius
    color: focused ? ColourRules.with_alpha(Theme.accent_color, 0.18)
         : chosen ? ColourRules.with_alpha(Theme.accent_color, 0.10) : ColourRules.with_alpha(Theme.icon_color, 0.02)
    Behavior on color { ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
    border.width: focused ? 2 : 1
    border.color: focused ? Theme.accent_light : chosen ? ColourRules.with_alpha(Theme.accent_color, 0.45) : Theme.quiet_border

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.chosen_clicked()
    }
    Column {
        id: texts
        x: 16
        width: Math.max(0, card.width - 32 - 12 - 20)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        LauncherText {
            objectName: "title"
            width: parent.width
            text: Labels.shown(card.title)
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            font.family: Theme.ui_font_family
            size: 16.5 * Theme.ui_scale
            font.weight: 800
            color: card.chosen ? Theme.primary_text_color : Theme.label_text_color
        }
        LauncherText {
            objectName: "detail"
            visible: card.detail !== ""
            width: parent.width
            text: card.detail
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            font.family: Theme.ui_font_family
            size: 13 * Theme.ui_scale
            font.weight: 700
            color: card.chosen ? Theme.accent_light : Theme.secondary_text_color
        }
    }
    MaterialIcon {
        objectName: "mark"
        x: card.width - 16 - 20
        anchors.verticalCenter: parent.verticalCenter
        size: 20
        icon: card.chosen ? "check_circle" : "radio_button_unchecked"
        colour: card.chosen ? Theme.accent_color : Theme.faint_text_color
    }
}
