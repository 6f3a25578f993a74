import QtQuick
import Korvo.Launcher

// The pop-up list of actions for one app ("app": seven rows) or one extension ("extension": its
// Uninstall), at the requested point and pushed in so 8 px stay free to the window's right and
// bottom edges. A click anywhere beside an enabled row closes it; Escape closes it through the
// shell. It takes no keyboard focus.
Item {
    id: menu
    readonly property bool is_app: LauncherWindow.app_menu_kind === "app"
    readonly property bool is_extension: LauncherWindow.app_menu_kind === "extension"
    readonly property real item_height: Theme.control_height
    readonly property int item_count: (is_app ? 7 : 0) + (is_extension ? 1 : 0)
    readonly property real panel_height: 8 + item_count * item_height + 8

    // A bound that is no number leaves the requested point alone.
    function clamped(requested, extent, size) {
        const low = Math.max(requested, 8)
        const high = extent - size - 8
        return isNaN(high) ? low : Math.min(low, high)
    }
    readonly property real panel_x: clamped(LauncherWindow.app_menu_x, width, 200)
    readonly property real panel_y: clamped(LauncherWindow.app_menu_y, height, panel_height)

    // Any button's click beside the panel closes the menu.
    CoverTouch {
        objectName: "backdrop"
        anchors.fill: parent
        onClicked: LauncherWindow.app_menu_open = false
    }

    BoxShadow {
        objectName: "shadow"
        x: menu.panel_x
        y: menu.panel_y
        width: 200
        height: menu.panel_height
        radius: 4
        offset_y: 4
        blur: 8
        shadow_alpha: 0.35
    }

    Rectangle {
        objectName: "panel"
        x: menu.panel_x
        y: menu.panel_y
        width: 200
        height: menu.panel_height
        radius: 4
        color: Theme.field_surface

        Column {
            y: 8
            width: 200
            Conditional {
                condition: menu.is_app
                sourceComponent: Component { AppMenuOpenItem {} }
            }
            Conditional {
                condition: menu.is_app
                sourceComponent: Component { AppMenuStopItem {} }
            }
            Conditional {
                condition: menu.is_app
                sourceComponent: Component { AppMenuPermissionsItem {} }
            }
            Conditional {
                condition: menu.is_app
                sourceComponent: Component { AppMenuOptionsItem {} }
            }
            Conditional {
                condition: menu.is_app
                sourceComponent: Component { AppMenuSettingsItem {} }
            }
            Conditional {
                condition: menu.is_app
                sourceComponent: Component { AppMenuClearDataItem {} }
            }
            Conditional {
                condition: menu.is_app
                sourceComponent: Component { AppMenuUninstallItem {} }
            }
            Conditional {
                condition: menu.is_extension
                sourceComponent: Component { AppMenuUninstallExtraItem {} }
            }
        }
    }
}
