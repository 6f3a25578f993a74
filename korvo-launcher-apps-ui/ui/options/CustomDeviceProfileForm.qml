import QtQuick
import Korvo.Launcher
import QtQuick.Layouts

// The four texts of a custom identity and the button that applies them, inside the device
// identity page while "custom" is its selection. Each creation starts from the page's stored
// values; the texts go out as typed, the application judges them.
ColumnLayout {
    id: form
    // The enclosing DeviceIdentityPage.
    property var page: null

    spacing: 8

    IdentityTextField {
        id: model_field
        objectName: "model"
        Layout.fillWidth: true
        label: "Device name (model)"
        text: form.page ? form.page.custom_model : ""
    }
    IdentityTextField {
        id: manufacturer_field
        objectName: "manufacturer"
        Layout.fillWidth: true
        label: "Manufacturer"
        text: form.page ? form.page.custom_manufacturer : ""
    }
    IdentityTextField {
        id: brand_field
        objectName: "brand"
        Layout.fillWidth: true
        label: "Brand"
        text: form.page ? form.page.custom_brand : ""
    }
    IdentityTextField {
        id: device_field
        objectName: "device"
        Layout.fillWidth: true
        label: "Codename (device)"
        text: form.page ? form.page.custom_device : ""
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
        onClicked: if (form.page) form.page.apply_custom_identity(model_field.text, manufacturer_field.text, brand_field.text, device_field.text)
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
