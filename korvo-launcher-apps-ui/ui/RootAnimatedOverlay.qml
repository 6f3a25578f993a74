import QtQuick

// The ambient glow behind the app grid, in the colour of the focused app. It fills the page stack
// and may reach beyond it.
Item {
}
