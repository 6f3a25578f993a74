import QtQuick
import Korvo.Launcher

// One runtime permission: its name and Ask / Granted / Denied. A choice passes the permission's
// number in the launcher's own list (the record's `index`), read from the record at the click.
Item {
    id: row
    // The model's live record of this row (the delegate's model object), never a copy.
    property var item: null
    property int row_index: 0
    readonly property string title: item ? item.name : ""
    readonly property string current_value: item ? item.state : ""

    function choose_ask() { if (item) LauncherWindow.set_permission_ask(item.index) }
    function choose_granted() { if (item) LauncherWindow.set_permission_granted(item.index) }
    function choose_denied() { if (item) LauncherWindow.set_permission_denied(item.index) }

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
        labels: ["Ask", "Granted", "Denied"]
        tones: ["neutral", "green", "red"]
        values: ["Undecided", "Granted", "Denied"]
        fallback_index: 0
        onSegment_clicked: index => index === 1 ? row.choose_granted() : index === 2 ? row.choose_denied() : row.choose_ask()
    }
}
