import QtQuick

// The 1-pixel rule along a hint bar's top edge, as wide as the bar at every scale.
Rectangle {
    height: 1
    color: Theme.backdrop_divider_color
}
