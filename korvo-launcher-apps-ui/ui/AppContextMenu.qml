import QtQuick

// The context menu of an app tile or an extension row. It covers the window.
Item {
}
