pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The Extensions page: the header with its Install button, then one card per extension (installs
// the daemon does not list yet among them), in a column at most 760 wide, centred, that scrolls
// vertically. A right-button press on a row asks for its menu at the pointer.
Item {
    id: page
    objectName: "ExtensionsPage"
    // The window's extension rows and its desktop layout.
    property var extensions: null
    property bool desktop_layout: false
    readonly property real content_width: Math.min(width, 760)
    signal pick_bundle()
    signal launch_action(string extension_id, string action_id)
    // A point in the page's coordinates.
    signal open_context_menu(string extension_id, bool installed, bool installing, real x, real y)

    Flickable {
        id: scroll
        objectName: "scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            objectName: "content"
            x: (page.width - page.content_width) / 2 + 32
            y: 24
            width: page.content_width - 64
            spacing: 12

            RowLayout {
                objectName: "header"
                Layout.fillWidth: true
                spacing: 16
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    LauncherText {
                        Layout.fillWidth: true
                        text: "Extensions"
                        elide: Text.ElideRight
                        font.family: Theme.ui_font_family
                        font.weight: 800
                        size: 19 * Theme.ui_scale
                        letter_spacing: 0.19
                        color: Theme.primary_text_color
                    }
                    LauncherText {
                        Layout.fillWidth: true
                        text: "System modules that add features to your device"
                        // In as many lines as the room beside the Install button asks for, never
                        // under the button.
                        wrapMode: Text.Wrap
                        font.family: Theme.ui_font_family
                        font.weight: 700
                        size: 12.5 * Theme.ui_scale
                        color: Theme.secondary_text_color
                    }
                }
                RowActionButton {
                    objectName: "install_button"
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredWidth: implicitWidth
                    label: "Install"
                    show_button_glyph: true
                    onClicked: page.pick_bundle()
                }
            }
            Repeater {
                model: page.extensions
                ExtensionRow {
                    id: extension_row
                    required property var model
                    objectName: "ExtensionRow"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 88
                    Layout.preferredHeight: implicitHeight
                    extension: model
                    desktop_layout: page.desktop_layout
                    onLaunch_action: (extension_id, action_id) => page.launch_action(extension_id, action_id)
                    onOpen_context_menu: (extension_id, installed, installing, x, y) => {
                        const at = extension_row.mapToItem(page, x, y)
                        page.open_context_menu(extension_id, installed, installing, at.x, at.y)
                    }
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 24
            }
        }
    }
}
