import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The right half of the controls sheet: a hint while no profile is open, the editor while one is.
Item {
    id: area
    property var page
    signal reveal_editor_band(real top, real height)

    implicitHeight: page.editor_available ? body.height : idle.implicitHeight + 18
    // The wrapping placeholder fits any width; the editor has its own narrowest.
    Layout.minimumWidth: body.item ? body.item.Layout.minimumWidth : 0

    Column {
        id: idle
        visible: !area.page.editor_available
        y: 18
        width: area.width
        spacing: 10
        LauncherText {
            id: placeholder
            objectName: "placeholder"
            width: idle.width
            text: "Choose a profile or starting point to edit controls."
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            font.family: Theme.ui_font_family
            size: 13 * Theme.ui_scale
            font.weight: 700
            color: Theme.secondary_text_color
        }
        // The status line without the editor: a page that did not load says why here.
        LauncherText {
            objectName: "idle_status"
            visible: area.page.editor_message !== ""
            width: idle.width
            text: area.page.editor_message
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            font.family: Theme.ui_font_family
            size: 12 * Theme.ui_scale
            font.weight: 700
            color: Theme.label_text_color
        }
    }
    Conditional {
        id: body
        objectName: "editor"
        width: area.width
        height: item ? (item as Item).implicitHeight : 0
        condition: area.page.editor_available
        // qmllint disable unqualified
        sourceComponent: Component {
            ControlsEditor {
                page: area.page
                onReveal_editor_band: (top, height) => area.reveal_editor_band(top, height)
            }
        }
        // qmllint enable unqualified
    }
}
