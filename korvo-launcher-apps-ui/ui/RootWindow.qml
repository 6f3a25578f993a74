import QtQuick
import QtQuick.Window
import Korvo.Launcher

// The root window. It starts hidden; the start-up code shows it through LauncherWindow. Beside
// the root focus scope it holds what the root itself keeps running: the conditions of its three
// timers and its change trackers. LauncherQuickWindow is a QQuickWindow that the software renderer
// shows through the launcher's own presenter.
LauncherQuickWindow {
    id: root
    title: "Korvo Launcher"
    color: Theme.window_background
    visible: false
    width: Math.max(1280, focus_scope.implicitWidth)
    height: Math.max(LauncherWindow.desktop_mode ? 860 : 800, focus_scope.implicitHeight)

    // Every key event of the launcher arrives here first; focus comes back here.
    FocusScope {
        id: focus_scope
        anchors.fill: parent
        focus: true
    }

    function return_focus() {
        focus_scope.forceActiveFocus(Qt.OtherFocusReason)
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
    ChangeTracker {
        watch: LauncherWindow.confirm_open
        onChange: value => { if (!value) root.return_focus() }
    }
    ChangeTracker {
        watch: LauncherWindow.app_menu_open
        onChange: value => { if (!value) root.return_focus() }
    }
    ChangeTracker {
        watch: LauncherWindow.error_open
        onChange: value => { if (!value) root.return_focus() }
    }
    ChangeTracker {
        watch: LauncherWindow.app_settings_open
        onChange: value => {
            if (value) {
                LauncherWindow.settings_focus_row = 0
            } else {
                LauncherWindow.option_page = ""
                root.return_focus()
            }
        }
    }
    ChangeTracker {
        watch: LauncherWindow.app_stores_open
        onChange: value => {
            if (!value && LauncherWindow.focus_zone === 4)
                LauncherWindow.focus_zone = 0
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
    ChangeTracker {
        watch: LauncherWindow.switcher_enter_timer.interval
        onChange: LauncherWindow.update_timers()
    }
    ChangeTracker {
        watch: LauncherWindow.hold_to_switch_timer.interval
        onChange: LauncherWindow.update_timers()
    }
    ChangeTracker {
        watch: LauncherWindow.switcher_exit_timer.interval
        onChange: LauncherWindow.update_timers()
    }
}
