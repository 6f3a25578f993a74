import QtQuick

// The Extensions page. It fills the page stack.
Item {
}
