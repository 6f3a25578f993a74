import QtQuick
import Korvo.Launcher

// The device identity sheet of the options view.
OptionSheet {
    sheet_title: "Device identity"
}
