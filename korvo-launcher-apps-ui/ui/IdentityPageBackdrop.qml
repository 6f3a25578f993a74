import QtQuick

// The 1 px rule on the left edge of the global device identity page, the height of the page area.
Rectangle {
    implicitWidth: 1
    color: "#20232b"
}
