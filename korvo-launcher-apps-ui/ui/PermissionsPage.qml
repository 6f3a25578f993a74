import QtQuick
import Korvo.Launcher

// The permissions sheet of the options view.
OptionSheet {
    sheet_title: "Permissions"
}
