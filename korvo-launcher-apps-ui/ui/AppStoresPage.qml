import QtQuick

// The App Stores page. It fills the page stack.
Item {
}
