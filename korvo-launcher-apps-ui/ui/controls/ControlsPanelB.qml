import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The gamepad layout: one scrolling column, the chooser above the editor, 22 apart; both ask the
// one column for their bands.
ControlsScrollColumn {
    id: panel
    objectName: "single_column"

    Layout.minimumWidth: 0
    Layout.minimumHeight: 0
    implicitWidth: content_minimum_width
    implicitHeight: content_preferred_height
    content_minimum_width: Math.max(chooser.Layout.minimumWidth, area.Layout.minimumWidth) + 32
    content_preferred_height: 16 + chooser.implicitHeight + 22 + area.implicitHeight + 16

    ChangeTracker {
        watch: panel.page.sheet_open
        onChange: value => { if (value) panel.scroll_to(0) }
    }
    ChangeTracker {
        watch: panel.page.panel_scroll_request
        onChange: panel.reveal(panel.page.panel_scroll_y, panel.page.panel_scroll_height)
    }

    ControlsProfileChooser {
        id: chooser
        x: 16
        y: 16
        width: panel.contentWidth - 32
        page: panel.page
        onReveal_chooser_band: (top, height) => panel.page.request_panel_band(chooser.y + top, height)
    }
    ControlsEditorArea {
        id: area
        x: 16
        y: chooser.y + chooser.height + 22
        width: panel.contentWidth - 32
        height: implicitHeight
        page: panel.page
        onReveal_editor_band: (top, height) => panel.page.request_panel_band(area.y + top, height)
    }
}
