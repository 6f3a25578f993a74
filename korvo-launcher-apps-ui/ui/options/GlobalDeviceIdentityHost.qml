import QtQuick
import Korvo.Launcher

// The device identity page for all apps, in its 420 px column beside the page stack while the
// settings ask for it (narrower in an area narrower than that, where it scrolls sideways). It is
// made anew each time it opens, from the root's published values. Its header, which neither
// scrolls nor slides sideways with the page, holds its close button, at its left where the
// narrowest column still shows it whole (a window of 258 px), and its title; the page under it
// starts with its note, where it stood under the title.
Rectangle {
    id: host
    color: Theme.window_background
    readonly property real header_height: title.y + title.height + 6

    // A page it covers in a narrow window never sees the pointer.
    CoverTouch {
        anchors.fill: parent
    }
    Flickable {
        id: scroll
        objectName: "scroll"
        y: host.header_height
        width: host.width
        height: Math.max(0, host.height - y)
        clip: true
        // Sideways too once the page's narrowest is wider than the column.
        contentWidth: Math.max(width, identity_page.minimum_width + 32)
        contentHeight: Math.max(height, identity_page.implicitHeight + 16)
        boundsBehavior: Flickable.StopAtBounds

        ChangeTracker {
            watch: identity_page.focus_band
            onChange: scroll.contentY = identity_page.view_top_showing(scroll.contentY, scroll.height, identity_page.y)
        }

        DeviceIdentityPage {
            id: identity_page
            objectName: "DeviceIdentityPage"
            x: 16
            title_shown: false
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

    // The pointer's way back wherever the page covers the Settings page's row, by a click or a
    // tap alike: it closes the page as Escape does. Its glyph stands over the page's left edge.
    SidePanelButton {
        objectName: "close_button"
        x: 8
        y: title.y + (title.height - height) / 2
        icon: "close"
        Accessible.role: Accessible.Button
        Accessible.name: "Close"
        onClicked: LauncherShell.close_identity_page()
    }
    LauncherText {
        id: title
        objectName: "title"
        x: 8 + 34 + 8
        y: 16
        width: Math.max(0, host.width - x - 16)
        text: "Device identity"
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        font.family: Theme.ui_font_family
        font.weight: 800
        size: 15 * Theme.ui_scale
        color: Theme.primary_text_color
    }
}
