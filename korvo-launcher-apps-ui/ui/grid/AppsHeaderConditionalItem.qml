import QtQuick

// What catches the first click on the search field, before there is an input.
MouseArea {
    objectName: "activation_area"
}
