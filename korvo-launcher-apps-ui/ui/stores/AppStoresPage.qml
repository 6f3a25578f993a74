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
    // The narrowest the page lays out in, as its implicit width: the column's paddings around the
    // header's texts and the narrowest card. Given less, it is laid out that wide and scrolls
    // sideways. (Its own width is read from least_width: the window sizes the page from its
    // implicit width.)
    readonly property real laid_width: Math.max(width, least_width)
    readonly property real content_width: Math.min(laid_width, 720)
    implicitWidth: least_width
    readonly property real least_width: 64 + Math.max(title.implicitWidth, subtitle.implicitWidth, rows_least)
    readonly property real rows_least: {
        let least = 0
        for (let i = 0; i < column.children.length; ++i) {
            const row = column.children[i] as AppStoreRow
            if (row)
                least = Math.max(least, row.least_width)
        }
        return least
    }
    signal install_store(string store_id)
    signal open_store(string store_id)

    Flickable {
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

            ColumnLayout {
                objectName: "header"
                Layout.fillWidth: true
                spacing: 4
                LauncherText {
                    id: title
                    objectName: "page_title"
                    Layout.fillWidth: true
                    text: "App Stores"
                    font.family: Theme.ui_font_family
                    font.weight: 800
                    size: 19 * Theme.ui_scale
                    letter_spacing: 0.19
                    color: Theme.primary_text_color
                }
                LauncherText {
                    id: subtitle
                    objectName: "page_subtitle"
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
