import QtQuick

// The error dialog. It covers the window.
Item {
}
