import QtQuick

// The monospaced caption above each section of the settings page; the page sets its text and box.
SectionLabel {}
