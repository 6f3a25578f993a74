import QtQuick

// The Apps page's header: the search field and the Install button. It fills the page stack.
Item {
}
