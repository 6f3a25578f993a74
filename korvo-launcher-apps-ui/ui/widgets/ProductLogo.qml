import QtQuick
import Korvo.Launcher

// The product's logo: a squircle of blue bands with the light mark in front, `size` square
// (not scaled by the UI scale). `compact` shows the one larger mark of the compact document.
// It is drawn at the screen's own pixel size, so it stays sharp; its corners stay transparent.
ProductLogoArt {
    property real size: 34

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
}
