import QtQuick
import Korvo.Launcher

// One special permission (app op): its label and Allow / Deny / Ask. A choice passes the row's
// position, which is the app op's position in the launcher's list.
Item {
    id: row
    // The model's live record of this row (the delegate's model object), never a copy.
    property var item: null
    property int row_index: 0
    readonly property string title: item ? item.label : ""
    readonly property string current_value: item ? item.mode : ""

    function choose_allow() { if (item) LauncherWindow.set_app_op_allow(row_index) }
    function choose_deny() { if (item) LauncherWindow.set_app_op_deny(row_index) }
    function choose_ask() { if (item) LauncherWindow.set_app_op_ask(row_index) }

    Rectangle {
        y: row.height - 1
        width: row.width
        height: 1
        color: Theme.divider_color
    }
    PermissionRowLayout {
        objectName: "layout"
        anchors.fill: parent
        title: row.title
        current_value: row.current_value
        labels: ["Allow", "Deny", "Ask"]
        tones: ["green", "red", "neutral"]
        values: ["Allow", "Deny", "Ask"]
        fallback_index: 2
        onSegment_clicked: index => index === 0 ? row.choose_allow() : index === 1 ? row.choose_deny() : row.choose_ask()
    }
}
