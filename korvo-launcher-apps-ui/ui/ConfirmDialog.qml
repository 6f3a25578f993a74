import QtQuick

// The confirmation dialog. It covers the window.
Item {
}
