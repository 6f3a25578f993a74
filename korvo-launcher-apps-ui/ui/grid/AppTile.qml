import QtQuick
import Korvo.Launcher

// One app of the grid: its icon, its name and its status line, from row `app_index` of
// app_grid_rows. It lights up while it is the keyboard selection or the app whose options are
// open. Hovering selects it; a click launches (without desktop_mode the first click selects and a
// click on the selected tile launches); the right button opens the app's options, or without
// desktop_mode the app's menu at the pointer.
Item {
    id: tile
    property int app_index: -1

    ModelRow {
        id: row
        model: LauncherWindow.app_grid_rows
        index: tile.app_index
    }
    readonly property var app: row.value
    readonly property bool selected: LauncherWindow.focus_zone === LauncherShell.AppGrid && LauncherWindow.selected_app_index === app_index
    readonly property bool is_settings_app: app["package"] === LauncherWindow.settings_package
    readonly property bool highlighted: selected || is_settings_app

    // The cell's size: a tile exists only in a cell 180 px tall.
    width: 148
    height: 180

    // The package read again at the time of the click.
    function launch() {
        launch_row(LauncherWindow.app_grid_rows.row_values(app_index))
    }
    // `values` is a plain JavaScript object of the row's fields.
    function launch_row(values) {
        LauncherWindow.launch_app(values["package"])
    }

    function activate() {
        if (LauncherWindow.desktop_mode || (LauncherWindow.focus_zone === LauncherShell.AppGrid && LauncherWindow.selected_app_index === app_index)) {
            launch()
            return
        }
        hover_select()
    }

    function hover_select() {
        LauncherWindow.focus_zone = LauncherShell.AppGrid
        LauncherWindow.selected_app_index = app_index
    }

    function request_menu(package_name, running, stopping, x, y) {
        if (LauncherWindow.desktop_mode) {
            LauncherWindow.open_app_settings(package_name)
            return
        }
        const at = tile.mapToItem(null, x, y)
        LauncherWindow.app_menu_kind = "app"
        LauncherWindow.confirm_package = package_name
        LauncherWindow.app_menu_running = running
        LauncherWindow.app_menu_stopping = stopping
        LauncherWindow.app_menu_extension_id = ""
        LauncherWindow.app_menu_extension_can_uninstall = false
        LauncherWindow.app_menu_extension_uninstall_blocked = false
        LauncherWindow.app_menu_x = at.x
        LauncherWindow.app_menu_y = at.y
        LauncherWindow.app_menu_open = true
    }

    MouseArea {
        id: touch
        objectName: "touch_area"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.LeftButton)
                tile.activate()
        }
        onPressed: mouse => {
            if (mouse.button === Qt.RightButton)
                tile.request_menu(tile.app["package"], tile.app.running, tile.app.stopping, mouse.x, mouse.y)
        }
    }

    // Entering the tile selects it; leaving changes nothing.
    ChangeTracker {
        watch: touch.containsMouse
        onChange: hovered => {
            if (hovered)
                tile.hover_select()
        }
    }

    AppTileBody {
        width: tile.width
        height: tile.height
        app: tile.app
        highlighted: tile.highlighted
    }
}
