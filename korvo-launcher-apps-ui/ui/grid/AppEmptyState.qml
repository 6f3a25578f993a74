import QtQuick
import Korvo.Launcher

// What the Apps page shows without a tile: a title and one hint line, centred below the page
// header. With a search text it says nothing matches; else how to install, by the pointer or
// the gamepad's words.
Item {
    id: empty
    readonly property bool searching: LauncherWindow.app_search_text !== ""
    readonly property string title_text: searching ? "No matching apps" : "No apps installed"
    readonly property string hint_text: searching ? "No installed apps match your search"
        : LauncherWindow.desktop_mode ? "Click Install or drop an APK, XAPK, APKM, or App Bundle"
        : "Choose Install to add an APK, XAPK, APKM, or App Bundle"

    Item {
        objectName: "box"
        y: 84
        width: empty.width
        height: empty.height - 84

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 8

            LauncherText {
                objectName: "title"
                width: parent.width
                text: empty.title_text
                font.family: Theme.ui_font_family
                size: 22 * Theme.ui_scale
                color: Theme.body_text_color
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
            LauncherText {
                objectName: "hint"
                width: parent.width
                text: empty.hint_text
                font.family: Theme.ui_font_family
                size: 14 * Theme.ui_scale
                color: Theme.body_text_color
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
        }
    }
}
