import QtQuick

// The thin rule between groups of rows; its user's layout gives it its size.
Rectangle {
    color: Theme.separator_color
}
