import QtQuick
import Korvo.Launcher

// The device identity page for all apps, in its 420 px column beside the page stack while the
// settings ask for it (narrower in an area narrower than that, where it scrolls sideways). It is
// made anew each time it opens, from the root's published values.
Rectangle {
    id: host
    color: Theme.window_background

    // A page it covers in a narrow window never sees the pointer.
    CoverTouch {
        anchors.fill: parent
    }
    Flickable {
        id: scroll
        objectName: "scroll"
        width: host.width
        height: host.height
        clip: true
        // Sideways too once the page's narrowest is wider than the column.
        contentWidth: Math.max(width, identity_page.minimum_width + 32)
        contentHeight: Math.max(height, identity_page.implicitHeight + 32)
        boundsBehavior: Flickable.StopAtBounds

        ChangeTracker {
            watch: identity_page.focus_band
            onChange: scroll.contentY = identity_page.view_top_showing(scroll.contentY, scroll.height, identity_page.y)
        }

        DeviceIdentityPage {
            id: identity_page
            objectName: "DeviceIdentityPage"
            x: 16
            y: 16
            content_width: scroll.contentWidth - 32
            height: implicitHeight
            selected_profile_id: LauncherWindow.global_identity_profile
            host_identity_available: LauncherWindow.identity_state_flag
            append_suffix: LauncherWindow.global_identity_append_suffix
            custom_model: LauncherWindow.global_identity_model
            custom_manufacturer: LauncherWindow.global_identity_manufacturer
            custom_brand: LauncherWindow.global_identity_brand
            custom_device: LauncherWindow.global_identity_device
            onSelect_identity_profile: id => LauncherWindow.set_global_device_identity(id)
            onSet_append_suffix: value => LauncherWindow.set_global_device_name_suffix(value)
            onApply_custom_identity: (model, manufacturer, brand, device) =>
                LauncherWindow.apply_global_custom_identity(model, manufacturer, brand, device)
        }
    }
}
