import QtQuick
import Korvo.Launcher

// The graphics sheet of the options view.
OptionSheet {
    sheet_title: "Graphics mode"
}
