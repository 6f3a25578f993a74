import QtQuick
import Korvo.Launcher
import QtQuick.Layouts

// The four texts of a custom identity and the button that applies them, inside the device
// identity page while "custom" is its selection. Each creation starts from the page's stored
// values; the texts go out as typed, the application judges them. Tab and Shift+Tab go round
// the four fields and the button in the order shown; the focused button applies on Return or
// Space.
ColumnLayout {
    id: form
    // The enclosing DeviceIdentityPage.
    property var page: null
    // The part that has the keyboard, and its band in the form (0 × 0 while none has it).
    readonly property Item focused_part: model_field.input.activeFocus ? model_field
        : manufacturer_field.input.activeFocus ? manufacturer_field
        : brand_field.input.activeFocus ? brand_field
        : device_field.input.activeFocus ? device_field
        : button.activeFocus ? button : null
    readonly property rect focus_band: focused_part ? Qt.rect(0, focused_part.y, 0, focused_part.height) : Qt.rect(0, 0, 0, 0)

    spacing: 8

    IdentityTextField {
        id: model_field
        objectName: "model"
        Layout.fillWidth: true
        label: "Device name (model)"
        text: form.page ? form.page.custom_model : ""
        next_part: manufacturer_field.input
        previous_part: button
    }
    IdentityTextField {
        id: manufacturer_field
        objectName: "manufacturer"
        Layout.fillWidth: true
        label: "Manufacturer"
        text: form.page ? form.page.custom_manufacturer : ""
        next_part: brand_field.input
        previous_part: model_field.input
    }
    IdentityTextField {
        id: brand_field
        objectName: "brand"
        Layout.fillWidth: true
        label: "Brand"
        text: form.page ? form.page.custom_brand : ""
        next_part: device_field.input
        previous_part: manufacturer_field.input
    }
    IdentityTextField {
        id: device_field
        objectName: "device"
        Layout.fillWidth: true
        label: "Codename (device)"
        text: form.page ? form.page.custom_device : ""
        next_part: button
        previous_part: brand_field.input
    }
    Rectangle {
        id: button
        objectName: "apply"
        signal clicked()
        Layout.fillWidth: true
        Layout.preferredHeight: 42
        Layout.minimumHeight: 42
        Layout.maximumHeight: 42
        radius: Theme.button_radius
        color: touch.containsMouse ? Theme.accent_mid : Theme.accent_color
        Behavior on color {
            ColorAnimation { duration: Theme.motion_fast; easing.type: Easing.Bezier; easing.bezierCurve: Theme.ease }
        }
        // The keyboard's mark, which a click never leaves: the button takes the keyboard only
        // from the form's Tab.
        border.width: activeFocus ? 2 : 0
        border.color: Theme.accent_pale
        onClicked: if (form.page) form.page.apply_custom_identity(model_field.text, manufacturer_field.text, brand_field.text, device_field.text)
        // Return and Space apply; Tab goes round the form, as from a field; Escape, Up and Down
        // are a one-line field's (they give the keys back to the shell). Every other key stops
        // here.
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                if (!event.isAutoRepeat)
                    button.clicked()
            } else if (!model_field.move_focus(event, model_field.input, device_field.input)) {
                LauncherShell.field_key_pressed(event.key, event.isAutoRepeat, false)
            }
            event.accepted = true
        }
        MouseArea {
            id: touch
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
        LauncherText {
            objectName: "caption"
            anchors.centerIn: parent
            text: "Apply custom profile"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: Theme.ui_font_family
            font.weight: 800
            size: 13.5 * Theme.ui_scale
            color: Theme.on_accent_color
        }
    }
}
