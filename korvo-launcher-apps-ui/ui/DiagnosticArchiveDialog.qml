import QtQuick

// The diagnostic archive dialog. It covers the window.
Item {
}
