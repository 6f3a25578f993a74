pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The App Stores page: the header, then one card per store, in a column at most 720 wide,
// centred, that scrolls vertically. The rows' requests carry their store's id.
Item {
    id: page
    objectName: "AppStoresPage"
    // The window's store rows, its highlighted row (-1 for none) and its desktop layout.
    property var stores: null
    property int focused_index: -1
    property bool desktop_layout: false
    readonly property real content_width: Math.min(width, 720)
    signal install_store(string store_id)
    signal open_store(string store_id)

    Flickable {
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

            ColumnLayout {
                objectName: "header"
                Layout.fillWidth: true
                spacing: 4
                LauncherText {
                    Layout.fillWidth: true
                    text: "App Stores"
                    font.family: Theme.ui_font_family
                    font.weight: 800
                    size: 19 * Theme.ui_scale
                    letter_spacing: 0.19
                    color: Theme.primary_text_color
                }
                LauncherText {
                    Layout.fillWidth: true
                    text: "Add trusted sources to install more apps"
                    font.family: Theme.ui_font_family
                    font.weight: 700
                    size: 12.5 * Theme.ui_scale
                    color: Theme.secondary_text_color
                }
            }
            Repeater {
                model: page.stores
                AppStoreRow {
                    required property var model
                    required property int index
                    objectName: "AppStoreRow"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 88
                    Layout.preferredHeight: implicitHeight
                    store: model
                    focused: index === page.focused_index
                    desktop_layout: page.desktop_layout
                    onOpen_store: page.open_store(model.store_id)
                    onInstall_store: page.install_store(model.store_id)
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 24
            }
        }
    }
}
