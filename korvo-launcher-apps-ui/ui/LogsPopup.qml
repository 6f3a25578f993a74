import QtQuick

// The logs panel beside the page stack, log_panel_width wide.
Item {
    property real log_panel_width: 480
    implicitWidth: log_panel_width
}
