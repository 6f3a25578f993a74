import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The labelled 42 px button of the store and extension rows and the Extensions header: the
// gamepad badge (while `show_button_glyph`) and the label on a rounded body as wide as they
// need, whose colour fades to the hover colour. A click anywhere on the body is `clicked`.
// Accent blue with the plain badge, or `dark` (an installed store's or extension's) with the
// accent badge.
Rectangle {
    id: button
    property string label: ""
    property bool show_button_glyph: false
    property bool dark: false
    readonly property bool badge_accent: dark
    readonly property color rest_color: dark ? Theme.raised_surface : Theme.accent_color
    readonly property color hover_color: dark ? ColourRules.with_alpha(Theme.icon_color, 0.1) : Theme.accent_light
    readonly property color label_color: dark ? Theme.icon_color : Theme.on_accent_color
    signal clicked()

    readonly property bool hovered: touch.containsMouse
    implicitWidth: content.implicitWidth + 28
    implicitHeight: 42
    height: 42
    radius: Theme.button_radius
    border.width: 1
    border.color: dark ? Theme.card_border : Theme.accent_color
    color: hovered ? hover_color : rest_color
    Behavior on color {
        ColorAnimation {
            duration: Theme.motion_fast
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.ease
        }
    }

    MouseArea {
        id: touch
        objectName: "touch_area"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 8
        Conditional {
            objectName: "glyph"
            Layout.preferredWidth: 19
            Layout.minimumWidth: 19
            Layout.maximumWidth: 19
            Layout.preferredHeight: 19
            Layout.alignment: Qt.AlignTop
            condition: button.show_button_glyph
            // qmllint disable unqualified
            sourceComponent: Component { ButtonGlyphBadge { accent: button.badge_accent } }
            // qmllint enable unqualified
        }
        LauncherText {
            objectName: "label"
            Layout.preferredHeight: 42
            text: button.label
            font.family: Theme.ui_font_family
            font.weight: 800
            size: 14.5 * Theme.ui_scale
            color: button.label_color
            verticalAlignment: Text.AlignVCenter
        }
    }
}
