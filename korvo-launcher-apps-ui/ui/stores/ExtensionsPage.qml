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
    // The narrowest the page lays out in, as its implicit width: the column's paddings around the
    // header (the whole title, which no word of the subtitle outgrows, beside the Install button)
    // and the narrowest card. Given less, it is laid out that wide and scrolls sideways. (Its own
    // width is read from least_width: the window sizes the page from its implicit width.)
    readonly property real laid_width: Math.max(width, least_width)
    readonly property real content_width: Math.min(laid_width, 760)
    implicitWidth: least_width
    readonly property real least_width: 64 + Math.max(title.implicitWidth + 16 + install_button.implicitWidth, rows_least)
    readonly property real rows_least: {
        let least = 0
        for (let i = 0; i < column.children.length; ++i) {
            const row = column.children[i] as ExtensionRow
            if (row)
                least = Math.max(least, row.least_width)
        }
        return least
    }
    signal pick_bundle()
    signal launch_action(string extension_id, string action_id)
    // A point in the page's coordinates.
    signal open_context_menu(string extension_id, bool installed, bool installing, real x, real y)

    Flickable {
        id: scroll
        objectName: "scroll"
        anchors.fill: parent
        contentWidth: page.laid_width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        flickableDirection: Flickable.AutoFlickIfNeeded
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            objectName: "content"
            x: (page.laid_width - page.content_width) / 2 + 32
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
                        id: title
                        objectName: "page_title"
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
                        objectName: "page_subtitle"
                        Layout.fillWidth: true
                        text: "System modules that add features to your device"
                        // In as many lines as the room beside the Install button asks for, never
                        // under the button, and broken between words only.
                        wrapMode: Text.WordWrap
                        font.family: Theme.ui_font_family
                        font.weight: 700
                        size: 12.5 * Theme.ui_scale
                        color: Theme.secondary_text_color
                    }
                }
                RowActionButton {
                    id: install_button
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
