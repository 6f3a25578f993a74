import QtQuick

// The overlay shown while files are dragged over the window. It fills the page stack.
Item {
}
