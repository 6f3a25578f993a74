import QtQuick
import Korvo.Launcher

// The device identity sheet of the options view: the loaded app's device identity page in a
// scroll area. The page's actions go to SheetCalls, which puts the loaded app first.
OptionSheet {
    id: sheet
    sheet_title: "Device identity"

    Flickable {
        id: scroll
        objectName: "identity_scroll"
        anchors.fill: parent
        clip: true
        // Sideways too once the page's narrowest is wider than the panel.
        contentWidth: Math.max(width, identity_page.minimum_width + 36)
        contentHeight: Math.max(height, identity_page.implicitHeight + 16 + 14)
        boundsBehavior: Flickable.StopAtBounds

        // One page for every app: each opening starts from the loaded app's own values, at its
        // top.
        ChangeTracker {
            watch: sheet.sheet_open
            onChange: value => {
                if (!value) return
                identity_page.start_afresh()
                scroll.contentY = 0
            }
        }
        ChangeTracker {
            watch: identity_page.focus_band
            onChange: scroll.contentY = identity_page.view_top_showing(scroll.contentY, scroll.height, identity_page.y)
        }

        DeviceIdentityPage {
            id: identity_page
            objectName: "DeviceIdentityPage"
            x: 18
            y: 16
            content_width: Math.max(0, scroll.contentWidth - 36)
            height: implicitHeight
            app_scope: LauncherWindow.settings_package
            selected_profile_id: LauncherWindow.app_identity_profile
            host_identity_available: LauncherWindow.identity_state_flag
            append_suffix: LauncherWindow.app_identity_append_suffix
            custom_model: LauncherWindow.app_identity_model
            custom_manufacturer: LauncherWindow.app_identity_manufacturer
            custom_brand: LauncherWindow.app_identity_brand
            custom_device: LauncherWindow.app_identity_device
            onSelect_identity_profile: id => SheetCalls.set_app_device_identity(id)
            onSet_append_suffix: value => SheetCalls.set_app_device_name_suffix(value)
            onApply_custom_identity: (model, manufacturer, brand, device) =>
                SheetCalls.apply_app_custom_identity(model, manufacturer, brand, device)
        }
    }
}
