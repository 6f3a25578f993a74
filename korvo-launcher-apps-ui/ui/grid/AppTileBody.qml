import QtQuick
import Korvo.Launcher

// A tile's content from the top: the 104 px icon centred, the name, the 16 px status line.
Column {
    id: body
    property var app: ({})
    property bool highlighted: false

    topPadding: 12
    bottomPadding: 8
    spacing: 10

    Item {
        objectName: "icon_row"
        width: body.width
        height: 104
        AppIcon {
            objectName: "icon"
            x: (body.width - 104) / 2
            size: 104
            image: body.app.icon
            has_image: body.app.has_icon
            accent: body.app.accent
            text: body.app.icon_text
            dimmed: body.app.starting || body.app.stopping
            highlighted: body.highlighted
        }
    }

    LauncherText {
        objectName: "name"
        width: body.width
        text: Labels.shown(body.app.name)
        font.family: Theme.ui_font_family
        font.weight: 800
        size: 13 * Theme.ui_scale
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        // Marks stacked on one letter reach far above and below the line: they stay on it.
        clip: true
        color: body.highlighted ? Theme.primary_text_color : Theme.value_text_color
    }

    AppTileStatusRow {
        width: body.width
        starting: body.app.starting
        stopping: body.app.stopping
        running: body.app.running
        abi_unsupported: body.app.abi_unsupported
    }
}
