import QtQuick

// The 1 px rule under the Apps page's header, across the page stack.
Rectangle {
    y: 83
    height: 1
    color: Theme.backdrop_divider_color
}
