import QtQuick
import Korvo.Launcher

// One category of the storage breakdown: a card with its colour swatch (the legend of the usage
// bar), its name and description, and its size at the right end; the size is never cut short,
// the texts give way.
Rectangle {
    id: block
    property color swatch_color: "transparent"
    property string title: ""
    property string subtitle: ""
    property string size_text: ""

    implicitHeight: 26 + Math.max(11, texts.pair_height, size.implicitHeight)
    color: Theme.faint_overlay
    radius: Theme.button_radius
    border.width: 1
    border.color: ColourRules.with_alpha(Theme.icon_color, 0.05)

    Rectangle {
        objectName: "swatch"
        x: 14
        y: (block.height - height) / 2
        width: 11
        height: 11
        radius: 3
        color: block.swatch_color
    }
    Item {
        id: texts
        objectName: "texts"
        x: 38
        y: 13
        width: Math.max(0, size.x - 13 - x)
        height: block.height - 26
        readonly property real pair_height: title_text.implicitHeight + 2 + subtitle_text.implicitHeight
        LauncherText {
            id: title_text
            objectName: "title"
            y: (texts.height - texts.pair_height) / 2
            width: texts.width
            text: block.title
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            font.family: Theme.ui_font_family
            font.weight: 800
            size: 14.5 * Theme.ui_scale
            color: Theme.icon_color
        }
        LauncherText {
            id: subtitle_text
            objectName: "subtitle"
            y: title_text.y + title_text.implicitHeight + 2
            width: texts.width
            text: block.subtitle
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            font.family: Theme.ui_font_family
            font.weight: 700
            size: 11.5 * Theme.ui_scale
            color: Theme.secondary_text_color
        }
    }
    LauncherText {
        id: size
        objectName: "size"
        x: block.width - 14 - width
        y: 13
        width: implicitWidth
        height: block.height - 26
        verticalAlignment: Text.AlignVCenter
        text: block.size_text
        horizontalAlignment: Text.AlignLeft
        clip: true
        font.family: Theme.mono_font_family
        font.weight: 800
        size: 13 * Theme.ui_scale
        color: Theme.value_text_color
    }
}
