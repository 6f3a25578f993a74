import QtQuick
import Korvo.Launcher

// The controls sheet of the options view: twice as wide as the others on a desktop, for its two
// columns.
OptionSheet {
    sheet_title: "Controls"
    panel_width: Math.min(desktop_mode ? 880 : 440, sheet_width)
}
