import QtQuick
import Korvo.Launcher

// The search field of the Apps toolbar: a rounded frame with the search glyph and a text area.
// Before its first activation the area only catches a click; from then on it holds the text
// input, which each further activation focuses again. Every edit hands the whole text on, and
// every click or tap in the text area (the first, which asks for the input, and each one on the
// input) says so. A box squeezed until its text area is narrower than it is high leaves a finger
// nothing there to aim at: a click or tap anywhere on it is then one in its text area, and asks
// for the input. Otherwise the glyph and the padding take a press and do nothing with it: it
// never reaches the window's background, which would take the keyboard from the input.
Rectangle {
    id: search_box
    property string text: ""
    property int activation: 0
    property bool highlighted: false
    readonly property real minimum_width: 14 + 20 + 10 + 14
    readonly property bool accent_border: highlighted || activation > 0
    readonly property bool text_area_aimed_at: area.width >= Theme.control_height

    signal activate_requested()
    signal clicked()
    signal dismissed()
    signal edited(string text)
    signal move_down()

    radius: Theme.field_radius
    color: Theme.field_surface
    border.width: accent_border ? 2 : 1
    border.color: accent_border ? Theme.accent_color : Theme.field_border

    // Under the text area, whose own parts take what lands on them.
    MouseArea {
        objectName: "box_touch"
        anchors.fill: parent
        onClicked: {
            if (search_box.text_area_aimed_at)
                return
            search_box.clicked()
            search_box.activate_requested()
        }
    }

    MaterialIcon {
        objectName: "search_icon"
        x: 14
        icon: "search"
        size: 20
        colour: Theme.secondary_text_color
        width: 20
        height: Theme.control_height
    }

    Item {
        id: area
        objectName: "text_area"
        x: 14 + 20 + 10
        width: Math.max(0, search_box.width - x - 14)
        height: Theme.control_height

        Conditional {
            objectName: "AppsToolbarKeyScope"
            width: area.width
            height: Theme.control_height
            condition: search_box.activation > 0
            // qmllint disable unqualified
            sourceComponent: Component {
                AppsToolbarKeyScope {
                    box: search_box
                }
            }
            // qmllint enable unqualified
        }
        Conditional {
            objectName: "AppSearchField"
            width: area.width
            height: Theme.control_height
            condition: search_box.text === ""
            sourceComponent: Component { AppSearchField {} }
        }
        Conditional {
            objectName: "AppsHeaderConditionalItem"
            width: area.width
            height: Theme.control_height
            condition: search_box.activation === 0
            // qmllint disable unqualified
            sourceComponent: Component {
                AppsHeaderConditionalItem {
                    onClicked: {
                        search_box.clicked()
                        search_box.activate_requested()
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
