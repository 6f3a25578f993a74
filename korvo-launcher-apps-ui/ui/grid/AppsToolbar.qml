import QtQuick
import QtQuick.Window
import Korvo.Launcher

// The Apps page's header band, 84 px: the search box stretching from the left padding and the
// Install button (132 px) at the right one, both at y 24. The box keeps a text area of at least
// text_least, a few letters of what is typed: where the two do not fit beside each other so, the
// button keeps only its icon, and in a toolbar narrower still the page's padding gives way, down
// to padding_least. Where even that does not fit, the box narrows to its frame and the button
// stays right of it: the two never overlap. The keys move between them through the shell
// (focus_zone AppsToolbar, toolbar_focus_index 0 or 1); the toolbar only draws that highlight.
Item {
    id: toolbar
    readonly property bool search_highlighted: LauncherWindow.focus_zone === LauncherShell.AppsToolbar && LauncherWindow.toolbar_focus_index === 0
    readonly property bool install_highlighted: LauncherWindow.focus_zone === LauncherShell.AppsToolbar && LauncherWindow.toolbar_focus_index === 1
    readonly property real text_least: 60
    readonly property real search_least: search.minimum_width + text_least
    readonly property real padding_least: 12
    readonly property bool compact_install: width < 2 * Theme.page_padding + search_least + 16 + 132
    readonly property real install_width: compact_install ? Theme.control_height : 132
    // Whole pixels, so the box and its text stand on the pixel grid.
    readonly property real padding: Math.max(padding_least, Math.min(Theme.page_padding,
                                             Math.floor((width - search_least - 16 - install_width) / 2)))

    signal install_clicked()
    onInstall_clicked: LauncherWindow.install_from_files()

    // The shell's keys to the search box, as the keys bring them there: the user who clicks in it
    // or types into it means Down to go on to the results, never to move in the zone the last
    // key or page change left (the rail, say, where Return would then run an entry). Typing
    // changes the results, which start again at the first.
    function keys_to_search() {
        LauncherWindow.focus_zone = LauncherShell.AppsToolbar
        LauncherWindow.toolbar_focus_index = 0
    }

    // The keyboard back to the root focus scope, where the shell takes the keys.
    function return_focus() {
        return_focus_of(Window.window)
    }
    // The root window's own function, which a QQuickWindow does not have.
    function return_focus_of(window) {
        if (window && typeof window.return_focus === "function")
            window.return_focus()
    }

    implicitHeight: 24 + Theme.control_height + 16
    // The narrowest the Apps page lays out in: the search box with its least text area beside the
    // Install button's icon, inside the least padding. The rail narrows for it first.
    implicitWidth: 2 * padding_least + search_least + 16 + Theme.control_height

    AppSearchBox {
        id: search
        objectName: "AppSearchBox"
        x: toolbar.padding
        y: 24
        width: Math.max(minimum_width, toolbar.width - 2 * toolbar.padding - 16 - toolbar.install_width)
        height: Theme.control_height
        text: LauncherWindow.app_search_text
        activation: LauncherWindow.search_focus_request
        highlighted: toolbar.search_highlighted
        onActivate_requested: LauncherWindow.search_focus_request = Math.min(2147483647, LauncherWindow.search_focus_request + 1)
        onClicked: toolbar.keys_to_search()
        onDismissed: toolbar.return_focus()
        onEdited: value => {
            toolbar.keys_to_search()
            LauncherWindow.selected_app_index = 0
            LauncherWindow.app_search_text = value
            LauncherWindow.app_grid_filter(value)
        }
        onMove_down: {
            toolbar.return_focus()
            LauncherShell.launcher_shell_nav_action()
        }
    }

    Rectangle {
        id: install
        objectName: "install_button"
        x: Math.max(search.x + search.width + 16, toolbar.width - toolbar.padding - width)
        y: 24
        width: toolbar.install_width
        height: Theme.control_height
        radius: Theme.button_radius
        color: Theme.accent_color
        border.width: toolbar.install_highlighted ? 2 : 1
        // The highlight is a white ring; white is no token.
        border.color: toolbar.install_highlighted ? "#ffffff" : Theme.accent_color
        Accessible.role: Accessible.Button
        Accessible.name: "Install"

        MouseArea {
            objectName: "install_touch"
            anchors.fill: parent
            onClicked: toolbar.install_clicked()
        }

        Row {
            anchors.centerIn: parent
            leftPadding: toolbar.compact_install ? 0 : 14
            rightPadding: toolbar.compact_install ? 0 : 16
            spacing: 8
            MaterialIcon {
                icon: "add"
                size: 18
                colour: Theme.on_accent_color
                width: 18
                height: Theme.control_height
            }
            LauncherText {
                id: label
                visible: !toolbar.compact_install
                text: "Install"
                height: Theme.control_height
                font.family: Theme.ui_font_family
                size: 14.5 * Theme.ui_scale
                font.weight: 800
                color: Theme.on_accent_color
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
