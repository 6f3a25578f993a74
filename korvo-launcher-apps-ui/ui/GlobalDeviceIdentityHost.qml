import QtQuick

// The global device identity page beside the page stack, 420 px wide.
Item {
}
