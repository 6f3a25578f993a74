pragma ComponentBehavior: Bound
import QtQuick
import Korvo.Launcher

// Three segments in a rounded frame; the one matching `current_value` is lit in its tone. A click
// reports the segment's position and changes nothing here: the highlight moves only when the
// launcher publishes the row's new value. The runtime and special selectors are this one with
// their labels, tones and values.
Item {
    id: selector
    property string current_value: ""
    // Left to right: the texts, the tones ("green", "red", "neutral") and the value each segment
    // stands for; the fallback segment is lit for every other value, matched whole and by case.
    property var labels: ["", "", ""]
    property var tones: ["neutral", "neutral", "neutral"]
    property var values: ["", "", ""]
    property int fallback_index: 0
    readonly property int selected_index: {
        for (let i = 0; i < 3; ++i)
            if (i !== fallback_index && values[i] === current_value) return i
        return fallback_index
    }
    signal segment_clicked(int index)

    width: 202
    height: 40

    // Each segment is its label's width plus an equal share of what the three labels leave; it is
    // never narrower than its label, so labels too wide together (large UI scales) run the strip
    // past the frame's right edge rather than being cut.
    readonly property real spare: Math.max(0, (190 - first.label_width - second.label_width - third.label_width) / 3)

    component Segment: Rectangle {
        id: segment
        property int position: 0
        readonly property bool lit: selector.selected_index === position
        readonly property string tone: selector.tones[position] ?? "neutral"
        readonly property real label_width: label.implicitWidth
        objectName: "segment" + position
        y: 3
        width: label_width + selector.spare
        height: 34
        radius: Theme.small_radius
        color: !lit ? "transparent"
             : tone === "green" ? ColourRules.with_alpha(Theme.success_color, 0.18)
             : tone === "red" ? ColourRules.with_alpha(Theme.danger_color, 0.18)
             // The neutral tone's white at 0x16 and its label grey are no tokens.
             : ColourRules.rgba("#FFFFFF16")
        Behavior on color { ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease } }
        MouseArea {
            objectName: "touch"
            width: segment.width
            height: 34
            cursorShape: Qt.PointingHandCursor
            onClicked: selector.segment_clicked(segment.position)
        }
        LauncherText {
            id: label
            objectName: "label"
            x: (segment.width - width) / 2
            y: (34 - height) / 2
            text: selector.labels[segment.position] ?? ""
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: Theme.ui_font_family
            font.weight: 800
            size: 12 * Theme.ui_scale
            color: !segment.lit ? Theme.dim_text_color
                 : segment.tone === "green" ? Theme.success_color
                 : segment.tone === "red" ? Theme.danger_color
                 : "#d4d8e0"
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.field_surface
        border.width: 1
        border.color: Theme.field_border
        radius: Theme.box_radius
        Segment { id: first; position: 0; x: 3 }
        Segment { id: second; position: 1; x: first.x + first.width + 3 }
        Segment { id: third; position: 2; x: second.x + second.width + 3 }
    }
}
