import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Korvo.Launcher

// The root window and the shell it holds. It starts hidden; the start-up code shows it through
// LauncherWindow. The window's children, in drawing order: the root focus scope, the touch area
// that gives it the focus back, the main row (the rail, and the content column with the page
// area over the main hint bar), the app menu and the switcher, the six per-app sheets (made once
// the first frame is on the screen) and the three dialogs. Every part that exists only under a
// condition is a Conditional bound to that condition alone; its component is a file of its own.
// The parts no one sees in the first frame (the other pages, the side panels, the overlays, the
// dialogs and the sheets) are named by their files, not their types, so the window's own
// compiling loads none of their types: each is loaded when it is first made (a part that takes
// inputs from the root has a file of its own, Root…, that binds them). Beside them the root keeps
// the conditions of its three timers and its change trackers running. LauncherQuickWindow is a
// QQuickWindow that the software renderer shows through the launcher's own presenter.
LauncherQuickWindow {
    id: root
    title: "Korvo Launcher"
    color: Theme.window_background
    visible: false
    minimumWidth: Theme.rail_width
    minimumHeight: Math.max(rail.minimum_height, hint_bar.bar_height)

    // The preferred size is the size the window is made with (the presentation may still change
    // it until the window is first shown). A shown window keeps the size it has, the one fitted
    // to its monitor or the user's: the content's size never resizes it.
    property bool shown_once: false
    function apply_preferred_size() {
        width = Math.max(1280, main_row.implicitWidth)
        height = Math.max(LauncherWindow.desktop_mode ? 860 : 800, main_row.implicitHeight)
    }
    Component.onCompleted: apply_preferred_size()
    onVisibleChanged: if (visible) shown_once = true
    Connections {
        target: LauncherWindow
        function onDesktop_mode_changed() { if (!root.shown_once) root.apply_preferred_size() }
    }

    // Every key no focused part takes arrives here; the shell decides. Zero-sized at the centre,
    // so it never takes the pointer.
    FocusScope {
        id: root_scope
        objectName: "root_scope"
        x: root.width / 2
        y: root.height / 2
        width: 0
        height: 0
        focus: true
        activeFocusOnTab: true
        Keys.onPressed: event => { event.accepted = LauncherShell.shell_key_pressed(event.key, event.isAutoRepeat) }
        Keys.onReleased: event => { event.accepted = LauncherShell.shell_key_released(event.key, event.isAutoRepeat) }
    }

    // A click that nothing above takes gives the keyboard back to the root focus scope.
    MouseArea {
        objectName: "touch_area"
        anchors.fill: parent
        onClicked: root.return_focus()
    }

    function return_focus() {
        LauncherShell.return_focus()
    }

    // The app menu of kind "extension" at a point of the window; the app fields cleared.
    function open_extension_menu(extension_id, installed, installing, x, y) {
        LauncherWindow.app_menu_kind = "extension"
        LauncherWindow.app_menu_extension_id = extension_id
        LauncherWindow.app_menu_extension_can_uninstall = installed
        LauncherWindow.app_menu_extension_uninstall_blocked = installing
        LauncherWindow.confirm_package = ""
        LauncherWindow.app_menu_running = false
        LauncherWindow.app_menu_stopping = false
        LauncherWindow.app_menu_x = x
        LauncherWindow.app_menu_y = y
        LauncherWindow.app_menu_open = true
    }

    RowLayout {
        id: main_row
        objectName: "main_row"
        anchors.fill: parent
        spacing: 0

        NavRail {
            id: rail
            objectName: "rail"
            readonly property real wide: LauncherWindow.desktop_mode ? Theme.rail_width_desktop : Theme.rail_width
            // Narrower, down to its least, where the window would leave the side panels or the
            // page less than they need.
            Layout.fillHeight: true
            Layout.minimumWidth: Theme.rail_width
            Layout.preferredWidth: Math.max(Theme.rail_width, Math.min(wide, root.width - page_area.least_width))
            Layout.maximumWidth: wide
            apps_selected: LauncherShell.apps_page_active
            app_stores_selected: LauncherWindow.app_stores_open
            extensions_selected: LauncherWindow.extensions_open
            settings_selected: LauncherWindow.settings_open
            focus_index: LauncherWindow.focus_zone === LauncherShell.Rail ? LauncherWindow.rail_focus_index : -1
            show_diagnostic_actions: LauncherWindow.show_diagnostic_actions
            // The keyboard goes back to the root focus scope before the callback runs.
            onApps_clicked: { root.return_focus(); LauncherWindow.show_apps() }
            onApp_stores_clicked: { root.return_focus(); LauncherWindow.show_app_stores() }
            onExtensions_clicked: { root.return_focus(); LauncherWindow.show_extensions() }
            onSettings_clicked: { root.return_focus(); LauncherWindow.show_settings() }
            onCopy_bundle_path_clicked: { root.return_focus(); LauncherWindow.copy_bundle_path() }
            onCreate_archive_clicked: { root.return_focus(); LauncherWindow.create_diagnostic_archive() }
            onReport_problem_clicked: { root.return_focus(); LauncherWindow.report_problem() }
            onQuit_clicked: { root.return_focus(); LauncherWindow.quit_launcher() }
        }

        ColumnLayout {
            id: content_column
            objectName: "content_column"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // The page area: the page stack, then the side panels at its right end, each after its
            // 1 px rule. The panels keep their widths, the logs panel as far as the area is wide;
            // a page they leave less than the narrowest it lays out in (its implicit width) keeps
            // that width, as far as the area is wide, and the panels cover its right part (a page
            // given less than that scrolls sideways). Nothing of a page is drawn outside the stack.
            // The identity page alone leaves the start of the Settings page's "Device identity"
            // row in view, which opens and closes it: the rail narrows for that first, down to
            // its least, then the page (it scrolls sideways), keeping 200 px; a narrower area
            // gives it those 200 px over the row's start. Where the two panels can't stand whole
            // side by side, the identity page keeps to the area's left edge and the logs panel
            // lies over its right part, narrowing where it would leave less than 200 px of the
            // identity page in view, below its grip's least too, but never narrower than its
            // header (its title and both buttons).
            Item {
                id: page_area
                objectName: "page_area"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                readonly property real identity_width: LauncherWindow.identity_open ? 1 + 420 : 0
                readonly property real logs_width: LauncherWindow.logs_open ? 1 + logs_popup.width : 0
                // What the identity page keeps in view: its title whole and the start of its rows.
                readonly property real identity_peek: 200
                // The Settings page's "Device identity" row up to its first word and a little
                // more: the page's 32 px padding, the row's 16, its 44 px icon and 16 px gap, then
                // "Device" in the row title's face.
                readonly property real row_lead: 32 + 16 + 44 + 16 + Math.ceil(row_word.advanceWidth * row_word.scale) + 12
                readonly property real identity_x: LauncherWindow.logs_open
                    ? Math.max(0, width - logs_width - 420)
                    : Math.max(0, Math.min(Math.max(row_lead, width - 420), width - identity_peek))
                readonly property real identity_shown: Math.max(0, Math.min(420, width - (LauncherWindow.logs_open ? 0 : identity_x)))
                // The logs panel's header at its narrowest: the grip, "Logs" and the two buttons.
                readonly property real logs_header_least: 160
                // The widest the logs panel is shown now (its grip records no more).
                readonly property real logs_widest: Math.max(0, LauncherWindow.identity_open
                    ? Math.max(Math.min(logs_header_least, width - 1), width - 1 - identity_peek)
                    : width - 1)
                // The page shown, at its narrowest; the panels at their own widths.
                readonly property real page_least: Math.max(app_stores_page.implicitWidth, extensions_page.implicitWidth,
                                                            settings_page.implicitWidth, apps_toolbar.implicitWidth)
                readonly property real least_width: Math.max(page_least, LauncherWindow.logs_open
                                                             ? identity_width + 1 + logs_popup.implicitWidth
                                                             : LauncherWindow.identity_open ? row_lead + identity_width : 0)

                TextMetrics {
                    id: row_word
                    readonly property real size: 15.5 * Theme.ui_scale
                    readonly property real scale: Theme.pixel_scale(size)
                    font.family: Theme.ui_font_family
                    font.weight: 800
                    font.pixelSize: Theme.whole_pixels(size)
                    text: "Device"
                }

                // The pages, in drawing order. The Apps page is the toolbar and its rule, with the
                // grid or the empty state.
                Item {
                    id: page_stack
                    objectName: "page_stack"
                    width: Math.max(page_area.width - page_area.identity_width - page_area.logs_width,
                                    Math.min(page_area.page_least, page_area.width))
                    height: page_area.height
                    clip: true

                    Conditional {
                        objectName: "RootAnimatedOverlay"
                        anchors.fill: parent
                        condition: LauncherWindow.focus_zone === LauncherShell.AppGrid && LauncherShell.apps_page_active
                                   && LauncherWindow.selected_app_index >= 0
                                   && LauncherWindow.selected_app_index < LauncherWindow.app_grid_rows.count
                        sourceComponent: Component { RootAnimatedOverlay {} }
                    }
                    Conditional {
                        id: app_stores_page
                        objectName: "AppStoresPage"
                        anchors.fill: parent
                        condition: LauncherWindow.app_stores_open
                        source: "RootAppStoresPage.qml"
                    }
                    Conditional {
                        id: extensions_page
                        objectName: "ExtensionsPage"
                        anchors.fill: parent
                        condition: LauncherWindow.extensions_open
                        source: "RootExtensionsPage.qml"
                    }
                    Conditional {
                        id: settings_page
                        objectName: "SettingsPageHost"
                        anchors.fill: parent
                        condition: LauncherWindow.settings_open
                        source: "SettingsPageHost.qml"
                    }
                    Conditional {
                        id: apps_toolbar
                        objectName: "AppsToolbar"
                        anchors.fill: parent
                        condition: LauncherShell.apps_page_active
                        sourceComponent: Component { AppsToolbar {} }
                    }
                    // The rule keeps its own height and place.
                    Conditional {
                        objectName: "ContentBackdrop"
                        width: parent.width
                        condition: LauncherShell.apps_page_active
                        sourceComponent: Component { ContentBackdrop {} }
                    }
                    Conditional {
                        objectName: "AppEmptyState"
                        anchors.fill: parent
                        // Not before the application has published the daemon's list: no rows
                        // yet are no empty list.
                        condition: LauncherShell.apps_page_active && LauncherWindow.app_grid_rows.published_once
                                   && LauncherWindow.app_grid_rows.count === 0
                        sourceComponent: Component { AppEmptyState {} }
                    }
                    Conditional {
                        objectName: "AppGrid"
                        anchors.fill: parent
                        condition: LauncherShell.apps_page_active && LauncherWindow.app_grid_rows.count > 0
                        // By file, made with the first list, which comes after the first frame.
                        source: "AppGrid.qml"
                    }
                    Conditional {
                        objectName: "DropToInstallOverlay"
                        anchors.fill: parent
                        condition: LauncherWindow.drop_overlay_shown
                        source: "DropToInstallOverlay.qml"
                    }
                    Conditional {
                        objectName: "InstallingOverlay"
                        anchors.fill: parent
                        condition: LauncherWindow.installing_shown
                        source: "InstallingOverlay.qml"
                    }
                }

                Conditional {
                    objectName: "IdentityPageBackdrop"
                    x: page_area.identity_x - 1
                    width: 1
                    height: page_area.height
                    condition: LauncherWindow.identity_open
                    sourceComponent: Component { SidePanelDivider {} }
                }
                Conditional {
                    objectName: "GlobalDeviceIdentityHost"
                    x: page_area.identity_x
                    width: page_area.identity_shown
                    height: page_area.height
                    condition: LauncherWindow.identity_open
                    source: "GlobalDeviceIdentityHost.qml"
                }
                Conditional {
                    objectName: "LogsBackdrop"
                    x: logs_popup.x - 1
                    width: 1
                    height: page_area.height
                    condition: LauncherWindow.logs_open
                    sourceComponent: Component { SidePanelDivider {} }
                }
                // The panel says its own width; a window too narrow for it beside the rail's least
                // width, or beside the identity page's least in view, has it narrower. It reads
                // logs_widest itself, for its grip.
                Conditional {
                    id: logs_popup
                    objectName: "LogsPopup"
                    x: page_area.width - width
                    width: Math.min(implicitWidth, page_area.logs_widest)
                    height: page_area.height
                    condition: LauncherWindow.logs_open
                    source: "RootLogsPopup.qml"
                }
            }

            // What the keys and buttons do on the page shown; the hold hint only where the hold
            // opens the switcher.
            GamepadHintBar {
                id: hint_bar
                objectName: "hint_bar"
                Layout.fillWidth: true
                Layout.minimumHeight: bar_height
                Layout.maximumHeight: bar_height
                start_hints: LauncherShell.current_hints
                end_hints: []
                show_switch_hint: !LauncherWindow.desktop_mode
            }
        }
    }

    // What the grid metrics read of the layout.
    Binding {
        target: LauncherShell
        property: "window_width"
        value: root.width
    }
    Binding {
        target: LauncherShell
        property: "rail_width"
        value: rail.width
    }
    // The logs panel and the identity page narrow the pages: the grid counts its columns in what
    // is left.
    Binding {
        target: LauncherShell
        property: "side_panels_width"
        value: page_area.width - page_stack.width
    }

    Conditional {
        objectName: "AppContextMenu"
        anchors.fill: parent
        condition: LauncherWindow.app_menu_open
        source: "AppContextMenu.qml"
    }
    Conditional {
        objectName: "SwitcherOverlay"
        anchors.fill: parent
        condition: LauncherWindow.switcher_visible && !LauncherWindow.desktop_mode
        source: "RootSwitcherOverlay.qml"
    }

    // The per-app sheets, once made, are always there and show or hide themselves: the options list
    // while the view is open, each sheet while its id is the open page too, named exactly. The rows
    // and the keys act alike (LauncherShell.activate_option_row); a sheet's scrim or back closes the
    // sheet, the list's the whole view; a sheet calls its other callbacks itself. No one sees them
    // in the first frame, so they are made once it is on the screen, or at once when the options
    // view opens before that; they take their place before the dialogs.
    readonly property bool sheets_wanted: first_frame_shown || LauncherWindow.app_settings_open
    property bool sheets_made: false
    readonly property var sheet_files: ["RootOptionsListSheet.qml", "RootControlsSheet.qml", "RootPermissionsSheet.qml",
                                        "RootIdentitySheet.qml", "RootGraphicsSheet.qml", "RootStorageSheet.qml"]
    onSheets_wantedChanged: if (sheets_wanted) make_sheets()
    function make_sheets() {
        if (sheets_made) return
        sheets_made = true
        for (const file of sheet_files)
            stack_before(Qt.createComponent(file).createObject(root.contentItem), confirm_dialog_place)
    }

    Conditional {
        id: confirm_dialog_place
        objectName: "ConfirmDialog"
        anchors.fill: parent
        condition: LauncherWindow.confirm_open
        source: "RootConfirmDialog.qml"
    }
    Conditional {
        objectName: "ErrorDialog"
        anchors.fill: parent
        condition: LauncherWindow.error_open
        source: "RootErrorDialog.qml"
    }
    Conditional {
        objectName: "DiagnosticArchiveDialog"
        anchors.fill: parent
        condition: LauncherWindow.archive_dialog_open
        source: "RootArchiveDialog.qml"
    }

    // Each timer runs while its condition holds; its tick clears the condition again.
    Binding {
        target: LauncherWindow.hold_to_switch_timer
        property: "running"
        value: LauncherWindow.escape_held && !LauncherWindow.switcher_open && !LauncherWindow.desktop_mode
    }
    Binding {
        target: LauncherWindow.switcher_enter_timer
        property: "running"
        value: LauncherWindow.switcher_visible && !LauncherWindow.switcher_key_block && !LauncherWindow.switcher_entered
    }
    Binding {
        target: LauncherWindow.switcher_exit_timer
        property: "running"
        value: LauncherWindow.switcher_key_block
    }

    // A smaller grid keeps the selection on its last tile; an index before the first stays.
    ChangeTracker {
        watch: LauncherWindow.app_grid_rows
        onChange: {
            const count = LauncherWindow.app_grid_rows.count
            if (LauncherWindow.selected_app_index >= count)
                LauncherWindow.selected_app_index = Math.max(count - 1, 0)
        }
    }
    ChangeTracker {
        watch: LauncherWindow.option_page
        onChange: value => { if (value === "") root.return_focus() }
    }
    // The dialogs and the app menu take no keys themselves: the shell answers them from the root
    // focus scope, so the scope takes the keyboard as one opens (a text field behind it would
    // take the keys otherwise) and again as it closes.
    ChangeTracker {
        watch: LauncherWindow.confirm_open
        onChange: root.return_focus()
    }
    ChangeTracker {
        watch: LauncherWindow.app_menu_open
        onChange: root.return_focus()
    }
    ChangeTracker {
        watch: LauncherWindow.error_open
        onChange: root.return_focus()
    }
    ChangeTracker {
        watch: LauncherWindow.archive_dialog_open
        onChange: root.return_focus()
    }
    // The options view takes its keys from the root focus scope too, however it opened: a right
    // click on a tile leaves the keyboard where it was, in the search field maybe.
    ChangeTracker {
        watch: LauncherWindow.app_settings_open
        onChange: value => {
            if (value) {
                LauncherWindow.settings_focus_row = 0
                root.return_focus()
            } else {
                LauncherWindow.option_page = ""
                root.return_focus()
            }
        }
    }
    ChangeTracker {
        watch: LauncherWindow.app_stores_open
        onChange: value => {
            if (!value && LauncherWindow.focus_zone === LauncherShell.AppStoresList)
                LauncherWindow.focus_zone = LauncherShell.Rail
        }
    }
    // The switcher layer: present from the request until the exit fade ends; keys are swallowed
    // during the fade.
    ChangeTracker {
        watch: LauncherWindow.switcher_open
        onChange: value => {
            if (value) {
                LauncherWindow.switcher_visible = true
                LauncherWindow.switcher_key_block = false
                LauncherWindow.switcher_entered = false
            } else {
                root.return_focus()
                if (LauncherWindow.switcher_visible)
                    LauncherWindow.switcher_key_block = true
            }
        }
    }
    ChangeTracker {
        watch: LauncherWindow.switcher_enter_timer.running
        onChange: LauncherWindow.update_timers()
    }
    ChangeTracker {
        watch: LauncherWindow.hold_to_switch_timer.running
        onChange: LauncherWindow.update_timers()
    }
    ChangeTracker {
        watch: LauncherWindow.switcher_exit_timer.running
        onChange: LauncherWindow.update_timers()
    }
    // Qt 6.4's linter knows no qint64 (`interval`), so these three lines turn its type check off.
    ChangeTracker {
        watch: LauncherWindow.switcher_enter_timer.interval // qmllint disable type
        onChange: LauncherWindow.update_timers()
    }
    ChangeTracker {
        watch: LauncherWindow.hold_to_switch_timer.interval // qmllint disable type
        onChange: LauncherWindow.update_timers()
    }
    ChangeTracker {
        watch: LauncherWindow.switcher_exit_timer.interval // qmllint disable type
        onChange: LauncherWindow.update_timers()
    }
}
