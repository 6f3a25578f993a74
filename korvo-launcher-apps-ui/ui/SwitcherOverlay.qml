import QtQuick

// The running-app switcher. It covers the window.
Item {
}
