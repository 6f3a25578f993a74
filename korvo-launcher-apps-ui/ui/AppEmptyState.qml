import QtQuick

// What the Apps page shows without an app to list. It fills the page stack.
Item {
}
