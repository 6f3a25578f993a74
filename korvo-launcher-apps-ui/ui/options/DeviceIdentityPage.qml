import QtQuick
import Korvo.Launcher
import QtQuick.Layouts

// Which Android device the apps are told they run on: nine choices in two sections, the custom
// form while "custom" is selected, and the "(Korvo)" suffix switch. The same page serves one app
// (a package in `app_scope`) and all apps (`app_scope` empty); it shows what it is given and
// sends what the user asks for, never changing its own selection.
Item {
    id: identity_page
    property string selected_profile_id: "platform-default"
    property string app_scope: ""
    property bool host_identity_available: false
    property bool append_suffix: false
    property string custom_model: ""
    property string custom_manufacturer: ""
    property string custom_brand: ""
    property string custom_device: ""
    property real content_width: 0
    // A host that shows the title itself, in a header of its own, leaves it out here.
    property bool title_shown: true

    // Set and cleared again by start_afresh, which makes the custom form anew.
    property bool renewing: false

    signal select_identity_profile(string id)
    signal set_append_suffix(bool value)
    signal apply_custom_identity(string model, string manufacturer, string brand, string device)

    readonly property bool per_app: app_scope !== ""
    readonly property string platform_default_label: per_app ? "Use global profile" : "Platform default"
    readonly property string identity_note: per_app
        ? "Identity reported to this app. Restart the app after changing."
        : "Identity reported to all apps without a per-app override. Restart apps after changing."
    // The suffix means nothing for the built-in identity, and for the platform default only where
    // the host has an identity to add it to.
    readonly property bool suffix_toggle_enabled: selected_profile_id === "default" ? false
        : selected_profile_id === "platform-default" ? host_identity_available : true

    readonly property var default_rows: [{ id: "platform-default", label: platform_default_label },
                                         ...OptionChoices.identity_defaults]
    readonly property var other_rows: [...OptionChoices.identity_presets, { id: "custom", label: "Custom\u2026" }]

    // The narrowest the page lays out; a host gives it at least this and scrolls sideways.
    readonly property real minimum_width: suffix.minimum_width
    // The custom form's part that has the keyboard, as a band of the page (0 × 0 while none has
    // it): the host's view keeps it in sight as Tab moves through the form.
    readonly property rect focus_band: {
        const form = custom_form.item as CustomDeviceProfileForm
        return form && form.focused_part ? Qt.rect(0, custom_form.y + form.focus_band.y, 0, form.focus_band.height)
                                         : Qt.rect(0, 0, 0, 0)
    }
    // Where a view `view_height` tall over the page, which it shows from `page_y` on, and now at
    // `view_top`, stands to show the focus band whole: as it is if it does.
    function view_top_showing(view_top, view_height, page_y) {
        const top = page_y + focus_band.y
        const bottom = top + focus_band.height
        if (focus_band.height <= 0 || (top >= view_top && bottom <= view_top + view_height))
            return view_top
        return top < view_top ? top : bottom - view_height
    }
    // The custom form as a new one shows it, from the values the page is given now: a host whose
    // one page serves app after app calls this as it opens, so what was typed for one app and
    // never applied neither shows nor is applied for the next.
    function start_afresh() {
        renewing = true
        renewing = false
    }
    width: content_width
    implicitWidth: content_width
    implicitHeight: column.implicitHeight

    // qmllint disable unqualified
    component Section: ColumnLayout {
        id: section
        property string caption: ""
        property var rows: []
        // Inline components keep to their own scope: the page is handed in.
        property var owner: null
        Layout.fillWidth: true
        spacing: 8
        IdentitySectionLabel {
            Layout.fillWidth: true
            text: section.caption
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: section.rows
                IdentityOptionRow {
                    required property var modelData
                    objectName: "row_" + modelData.id
                    Layout.fillWidth: true
                    Layout.minimumHeight: 52
                    Layout.maximumHeight: 52
                    row_label: modelData.label
                    selected: section.owner.selected_profile_id === modelData.id
                    enabled: modelData.id !== "host" || section.owner.host_identity_available
                    onClicked: section.owner.select_identity_profile(modelData.id)
                }
            }
        }
    }
    // qmllint enable unqualified

    ColumnLayout {
        id: column
        objectName: "column"
        width: identity_page.content_width
        height: identity_page.height
        spacing: 14

        ColumnLayout {
            objectName: "header"
            Layout.fillWidth: true
            spacing: 6
            LauncherText {
                objectName: "title"
                Layout.fillWidth: true
                visible: identity_page.title_shown
                text: "Device identity"
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.NoWrap
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 15 * Theme.ui_scale
                color: Theme.primary_text_color
            }
            LauncherText {
                objectName: "note"
                Layout.fillWidth: true
                text: identity_page.identity_note
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.WordWrap
                font.family: Theme.ui_font_family
                font.weight: 700
                size: 12 * Theme.ui_scale
                color: Theme.secondary_text_color
            }
        }
        Section {
            objectName: "default_section"
            caption: "DEFAULT"
            rows: identity_page.default_rows
            owner: identity_page
        }
        Section {
            objectName: "other_section"
            caption: "OTHER DEVICES"
            rows: identity_page.other_rows
            owner: identity_page
        }
        // A fresh form each time "custom" is chosen or the page starts afresh: what was typed
        // goes with the old one.
        Conditional {
            id: custom_form
            objectName: "CustomDeviceProfileForm"
            Layout.fillWidth: true
            Layout.preferredHeight: item ? (item as Item).implicitHeight : 0
            condition: Conditions.custom_identity_form_shown(identity_page) && !identity_page.renewing
            // qmllint disable unqualified
            sourceComponent: Component { CustomDeviceProfileForm { page: identity_page } }
            // qmllint enable unqualified
        }
        SuffixToggleRow {
            id: suffix
            objectName: "suffix"
            Layout.fillWidth: true
            Layout.minimumHeight: 52
            Layout.maximumHeight: 52
            checked: identity_page.append_suffix
            enabled: identity_page.suffix_toggle_enabled
            onToggled: value => identity_page.set_append_suffix(value)
        }
        // Takes what the host gives beyond the page's own height.
        Item { Layout.fillHeight: true }
    }
}
