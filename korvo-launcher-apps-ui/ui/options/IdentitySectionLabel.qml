import QtQuick
import Korvo.Launcher

// The caption above each group of the device identity page's rows.
SectionLabel {
    horizontalAlignment: Text.AlignLeft
    elide: Text.ElideNone
    wrapMode: Text.NoWrap
}
