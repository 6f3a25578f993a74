import QtQuick

// The grid of app tiles. It fills the page stack.
Item {
}
