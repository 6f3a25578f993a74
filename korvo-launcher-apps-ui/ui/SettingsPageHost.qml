import QtQuick

// The holder of the launcher's settings page. It fills the page stack.
Item {
}
