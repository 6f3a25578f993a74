import QtQuick

// A part that exists only while its condition holds: bind `condition` to the condition alone and
// never write it (nor `active`). Each time the condition turns true the part is created anew,
// from its defaults; when it turns false the part is destroyed.
//
//     Conditional { condition: LauncherWindow.logs_open; sourceComponent: LogsPopup {} }
Loader {
    property bool condition: false
    active: condition
    visible: active
}
