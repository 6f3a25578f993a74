import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The navigation rail at the window's left edge: the brand, the four page entries, a flexible
// gap, the two diagnostic entries while they are shown, "Report a problem", a rule and "Quit".
// A passive view: it takes no keyboard focus, shows the selection and focus it is given, and
// raises one signal per entry click. Its width is its embedder's.
Item {
    id: rail
    property bool apps_selected: true
    property bool app_stores_selected: false
    property bool extensions_selected: false
    property bool settings_selected: false
    // The entry with the focus border, in screen order; any other value shows none.
    property int focus_index: -1
    property bool show_diagnostic_actions: false
    readonly property bool report_focused: focus_index === (show_diagnostic_actions ? 6 : 4)
    readonly property bool quit_focused: focus_index === (show_diagnostic_actions ? 7 : 5)
    // The height the column's fixed cells need, with the paddings; below it the rail overflows.
    readonly property real minimum_height: column.implicitHeight + 2 * padding

    signal apps_clicked()
    signal app_stores_clicked()
    signal extensions_clicked()
    signal settings_clicked()
    signal copy_bundle_path_clicked()
    signal create_archive_clicked()
    signal report_problem_clicked()
    signal quit_clicked()

    readonly property real padding: 22
    readonly property real row_height: Theme.rail_row_height

    Rectangle {
        anchors.fill: parent
        color: Theme.rail_surface
    }
    Rectangle {
        objectName: "right_border"
        x: rail.width - 1
        width: 1
        height: rail.height
        color: Theme.separator_color
    }

    ColumnLayout {
        id: column
        objectName: "column"
        x: 16
        y: rail.padding
        width: Math.max(0, rail.width - 32)
        height: Math.max(0, rail.height - 2 * rail.padding)
        spacing: 0

        NavRailBrand {
            objectName: "brand"
            Layout.fillWidth: true
            logo_size: 34
            word_size: 16
            small_logo: true
        }
        Item { Layout.preferredHeight: 22; Layout.minimumHeight: 22; Layout.maximumHeight: 22 }

        ColumnLayout {
            objectName: "pages"
            spacing: 6
            Layout.fillWidth: true
            Layout.fillHeight: false
            NavRailItem {
                objectName: "apps"
                Layout.fillWidth: true
                Layout.minimumHeight: rail.row_height
                Layout.maximumHeight: rail.row_height
                label: "Apps"
                icon: "grid_view"
                selected: rail.apps_selected
                focused: rail.focus_index === 0
                onClicked: rail.apps_clicked()
            }
            NavRailItem {
                objectName: "app_stores"
                Layout.fillWidth: true
                Layout.minimumHeight: rail.row_height
                Layout.maximumHeight: rail.row_height
                label: "App Stores"
                icon: "storefront"
                selected: rail.app_stores_selected
                focused: rail.focus_index === 1
                onClicked: rail.app_stores_clicked()
            }
            NavRailItem {
                objectName: "extensions"
                Layout.fillWidth: true
                Layout.minimumHeight: rail.row_height
                Layout.maximumHeight: rail.row_height
                label: "Extensions"
                icon: "extension"
                selected: rail.extensions_selected
                focused: rail.focus_index === 2
                onClicked: rail.extensions_clicked()
            }
            NavRailItem {
                objectName: "settings"
                Layout.fillWidth: true
                Layout.minimumHeight: rail.row_height
                Layout.maximumHeight: rail.row_height
                label: "Settings"
                icon: "settings"
                selected: rail.settings_selected
                focused: rail.focus_index === 3
                onClicked: rail.settings_clicked()
            }
        }

        // Takes the free height, so the last entries stay at the bottom.
        Item { Layout.fillHeight: true; Layout.minimumHeight: 0 }

        Conditional {
            objectName: "NavCopyBundlePath"
            condition: rail.show_diagnostic_actions
            Layout.fillWidth: true
            Layout.minimumHeight: rail.row_height
            Layout.maximumHeight: rail.row_height
            // qmllint disable unqualified
            sourceComponent: Component {
                NavCopyBundlePath {
                    focused: rail.focus_index === 4
                    onClicked: rail.copy_bundle_path_clicked()
                }
            }
            // qmllint enable unqualified
        }
        Conditional {
            objectName: "NavCreateArchive"
            condition: rail.show_diagnostic_actions
            Layout.fillWidth: true
            Layout.minimumHeight: rail.row_height
            Layout.maximumHeight: rail.row_height
            // qmllint disable unqualified
            sourceComponent: Component {
                NavCreateArchive {
                    focused: rail.focus_index === 5
                    onClicked: rail.create_archive_clicked()
                }
            }
            // qmllint enable unqualified
        }

        NavRailItem {
            objectName: "report_problem"
            Layout.fillWidth: true
            Layout.minimumHeight: rail.row_height
            Layout.maximumHeight: rail.row_height
            kind: "action"
            label: "Report a problem"
            icon: "bug_report"
            focused: rail.report_focused
            onClicked: rail.report_problem_clicked()
        }
        Rectangle {
            objectName: "separator"
            Layout.fillWidth: true
            Layout.minimumHeight: 1
            Layout.maximumHeight: 1
            color: Theme.separator_color
        }
        Item { Layout.preferredHeight: 6; Layout.minimumHeight: 6; Layout.maximumHeight: 6 }
        NavRailItem {
            objectName: "quit"
            Layout.fillWidth: true
            Layout.minimumHeight: rail.row_height
            Layout.maximumHeight: rail.row_height
            kind: "quit"
            label: "Quit"
            icon: "power_settings_new"
            focused: rail.quit_focused
            onClicked: rail.quit_clicked()
        }
    }
}
