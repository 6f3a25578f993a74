import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// A 34 px icon button of a side panel's header (the logs panel's copy and close, the identity
// page's close): its fill fades in while hovered, its glyph brightens at once.
Rectangle {
    id: button
    property string icon: ""
    signal clicked()

    Layout.preferredWidth: 34
    Layout.preferredHeight: 34
    Layout.alignment: Qt.AlignVCenter
    implicitWidth: 34
    implicitHeight: 34
    radius: Theme.box_radius
    color: touch.containsMouse ? ColourRules.with_alpha(Theme.icon_color, 0.08) : "transparent"
    Behavior on color { ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
        // A press soon after another near it comes as a double click too, and from a touch screen
        // Qt Quick delivers that press's release only where the double click is taken: taken,
        // it is the press's click, so a quick second tap (on this button or one that took the
        // first's place) clicks once, as the release does after any other press.
        onDoubleClicked: button.clicked()
    }
    MaterialIcon {
        anchors.fill: parent
        icon: button.icon
        size: 18
        colour: touch.containsMouse ? Theme.icon_color : Theme.secondary_text_color
    }
}
