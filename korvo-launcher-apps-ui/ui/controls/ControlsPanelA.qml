import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The desktop layout: the chooser in a column exactly 310 wide, a divider, the editor taking the
// rest; each column scrolls on its own, by its own requests.
Item {
    id: panel
    property var page

    // Both columns scroll, so any height will do; the width holds at least the two fixed columns.
    Layout.minimumWidth: 311
    Layout.minimumHeight: 0
    implicitWidth: 311 + editor_column.content_minimum_width
    implicitHeight: Math.max(chooser_column.content_preferred_height, editor_column.content_preferred_height)

    // Each column back at its top whenever the sheet opens.
    ChangeTracker {
        watch: panel.page.sheet_open
        onChange: value => { if (value) editor_column.scroll_to(0) }
    }
    ChangeTracker {
        watch: panel.page.sheet_open
        onChange: value => { if (value) chooser_column.scroll_to(0) }
    }
    ChangeTracker {
        watch: panel.page.editor_scroll_request
        onChange: editor_column.reveal(panel.page.editor_scroll_y, panel.page.editor_scroll_height)
    }
    ChangeTracker {
        watch: panel.page.chooser_scroll_request
        onChange: chooser_column.reveal(panel.page.chooser_scroll_y, panel.page.chooser_scroll_height)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        ControlsScrollColumn {
            id: chooser_column
            objectName: "chooser_column"
            Layout.minimumWidth: 310
            Layout.maximumWidth: 310
            Layout.fillHeight: true
            page: panel.page
            content_minimum_width: chooser.Layout.minimumWidth + 32
            content_preferred_height: chooser.implicitHeight + 32
            ControlsProfileChooser {
                id: chooser
                x: 16
                y: 16
                width: chooser_column.contentWidth - 32
                page: panel.page
                onReveal_chooser_band: (top, height) => panel.page.request_chooser_band(chooser.y + top, height)
            }
        }
        Separator {
            Layout.minimumWidth: 1
            Layout.maximumWidth: 1
            Layout.fillHeight: true
        }
        ControlsScrollColumn {
            id: editor_column
            objectName: "editor_column"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
            page: panel.page
            content_minimum_width: area.Layout.minimumWidth + 32
            content_preferred_height: area.implicitHeight + 32
            ControlsEditorArea {
                id: area
                x: 16
                y: 16
                width: editor_column.contentWidth - 32
                height: implicitHeight
                page: panel.page
                onReveal_editor_band: (top, height) => panel.page.request_editor_band(area.y + top, height)
            }
        }
    }
}
