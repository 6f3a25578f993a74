import QtQuick
import Korvo.Launcher

// The tick inside the suffix toggle's box, while the suffix is on.
MaterialIcon {
    width: 22
    height: 22
    icon: "check"
    size: 15
    colour: Theme.on_accent_color
}
