import QtQuick

// The overlay shown while an install runs. It fills the page stack.
Item {
}
