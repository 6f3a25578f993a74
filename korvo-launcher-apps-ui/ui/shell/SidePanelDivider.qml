import QtQuick

// The 1 px rule on the left edge of a side panel of the page area (the global device identity
// page, the logs panel), the height of the page area.
Rectangle {
    implicitWidth: 1
    color: Theme.backdrop_divider_color
}
