import QtQuick
import Qt.labs.folderlistmodel
import Korvo.Launcher

// The launcher's open-file picker, in the launcher's colours over a dimmed window: the folder's
// path (a field: Ctrl+L, type a folder or a file, Return), the folder's subfolders and the files
// the chosen filter lets through, the filters, Cancel and Open. It takes every key while it is
// open: the arrows move the current row, Return opens a folder or chooses a file, Backspace and
// Alt+Up go to the parent, Escape cancels. `relay` (the C++ side) says what a typed path names and
// takes the answer: one existing file, or none on cancel.
FocusScope {
    id: picker
    objectName: "FileChooserDialog"
    // The filters' texts, in order, and each one's suffixes without the dot.
    property var filter_names: []
    property var filter_suffixes: []
    property int filter_index: 0
    property url start_folder
    // qmllint disable unqualified
    property var relay: null
    // qmllint enable unqualified
    // The folder to come back to in its parent's list, once the list has it.
    property url came_from
    readonly property bool footer_wraps: filter_box.implicitWidth + buttons.width + 16 > content_width
    readonly property real card_width: Math.min(width - 40, 900)
    readonly property real content_width: card_width - 48
    readonly property string folder_path: String(files.folder).replace(/^file:\/\//, "")

    function answer(path) {
        if (picker.relay !== null)
            picker.relay.answered(path === "" ? "" : "file://" + path)
    }
    function go_to(url) {
        files.folder = url
        path_field.text = decodeURIComponent(String(url).replace(/^file:\/\//, ""))
        path_field.missing = false
    }
    function go_up() {
        if (String(files.parentFolder) === "" || String(files.parentFolder) === String(files.folder))
            return
        came_from = files.folder
        go_to(files.parentFolder)
    }
    function activate(index) {
        if (index < 0 || index >= files.count)
            return
        if (files.get(index, "fileIsDir"))
            go_to(files.get(index, "fileUrl"))
        else
            answer(files.get(index, "filePath"))
    }
    // The typed path: a folder is opened, an existing file chosen; anything else stays typed.
    function open_typed() {
        let path = path_field.text.trim()
        if (path === "")
            return
        if (!path.startsWith("/"))
            path = decodeURIComponent(picker.folder_path).replace(/\/$/, "") + "/" + path
        const kind = picker.relay !== null ? picker.relay.kind_of(path) : ""
        if (kind === "folder") {
            go_to("file://" + path)
            list.forceActiveFocus()
        } else if (kind === "file") {
            answer(path)
        } else {
            path_field.missing = true
        }
    }
    function open_current() {
        if (path_field.activeFocus)
            open_typed()
        else
            activate(list.currentIndex)
    }

    Component.onCompleted: {
        go_to(picker.start_folder)
        list.forceActiveFocus()
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape) {
            answer("")
        } else if (event.key === Qt.Key_L && (event.modifiers & Qt.ControlModifier)) {
            path_field.forceActiveFocus()
            path_field.selectAll()
        } else if ((event.key === Qt.Key_Up && (event.modifiers & Qt.AltModifier))
                   || (event.key === Qt.Key_Backspace && !path_field.activeFocus)) {
            go_up()
        }
        // Whatever the picker's parts leave, nothing behind the picker gets.
        event.accepted = true
    }

    FolderListModel {
        id: files
        showDirs: true
        showDirsFirst: true
        showDotAndDotDot: false
        showHidden: false
        caseSensitive: false
        sortCaseSensitive: false
        nameFilters: (picker.filter_suffixes[picker.filter_index] || []).map(suffix => "*." + suffix)
        onFolderChanged: list.currentIndex = -1
        onStatusChanged: {
            if (status !== FolderListModel.Ready)
                return
            const back = String(picker.came_from) !== "" ? indexOf(picker.came_from) : -1
            list.currentIndex = back >= 0 ? back : (count > 0 ? 0 : -1)
            picker.came_from = ""
        }
        onCountChanged: if (list.currentIndex < 0 && count > 0 && status === FolderListModel.Ready) list.currentIndex = 0
    }

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: Theme.scrim_color
    }
    // Clicks outside the card do nothing; the pointer reaches nothing behind the picker.
    CoverTouch {
        objectName: "backdrop_touch"
        anchors.fill: parent
    }

    Rectangle {
        id: card
        objectName: "card"
        x: (picker.width - width) / 2
        y: (picker.height - height) / 2
        width: picker.card_width
        height: Math.min(picker.height - 40, 600)
        color: Theme.card_surface
        border.width: 1
        border.color: Theme.card_border
        radius: Theme.large_radius
        CoverTouch {
            objectName: "card_touch"
            anchors.fill: parent
        }

        // The parent folder's button and the path field.
        Item {
            id: path_row
            x: 24
            y: 24
            width: picker.content_width
            height: 44

            Rectangle {
                objectName: "up_button"
                width: 44
                height: 44
                radius: Theme.field_radius
                color: up_touch.containsMouse ? Theme.raised_surface : Theme.button_surface
                border.width: 1
                border.color: Theme.card_border
                MaterialIcon {
                    x: (44 - width) / 2
                    width: 22
                    height: 44
                    size: 22
                    icon: "arrow_upward"
                    colour: Theme.icon_color
                }
                MouseArea {
                    id: up_touch
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: picker.go_up()
                }
            }
            Rectangle {
                objectName: "path_box"
                x: 54
                width: parent.width - 54
                height: 44
                radius: Theme.field_radius
                color: Theme.field_surface
                border.width: 1
                border.color: path_field.missing ? Theme.danger_color
                    : path_field.activeFocus ? Theme.accent_color : Theme.field_border

                TextInput {
                    id: path_field
                    objectName: "path_field"
                    property bool missing: false
                    x: 14
                    width: parent.width - 28
                    height: 44
                    clip: true
                    horizontalAlignment: TextInput.AlignLeft
                    verticalAlignment: TextInput.AlignVCenter
                    font.family: Theme.ui_font_family
                    font.weight: 700
                    font.pixelSize: 14
                    color: Theme.primary_text_color
                    selectByMouse: true
                    selectionColor: Theme.accent_deep
                    selectedTextColor: Theme.bright_text_color
                    // qmllint disable unqualified
                    cursorDelegate: Rectangle { width: 1; color: Theme.icon_color; visible: path_field.cursorVisible }
                    // qmllint enable unqualified
                    onTextEdited: missing = false
                    Keys.onReturnPressed: picker.open_typed()
                    Keys.onEnterPressed: picker.open_typed()
                    Keys.onDownPressed: list.forceActiveFocus()
                    KeyNavigation.tab: list
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Location"
                }
            }
        }

        Rectangle {
            objectName: "list_box"
            x: 24
            y: path_row.y + path_row.height + 14
            width: picker.content_width
            height: footer.y - 14 - y
            radius: Theme.field_radius
            color: Theme.sunken_surface
            border.width: 1
            border.color: list.activeFocus ? Theme.outline_color : Theme.field_border

            ListView {
                id: list
                objectName: "file_list"
                anchors.fill: parent
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                // Clear of the box's rounded corners.
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                clip: true
                model: files
                currentIndex: -1
                keyNavigationEnabled: true
                highlightMoveDuration: 0
                boundsBehavior: Flickable.StopAtBounds
                KeyNavigation.tab: filter_box
                KeyNavigation.backtab: path_field
                // Before the list's own keys: Alt+Up is the parent, not the row above.
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Up && (event.modifiers & Qt.AltModifier)) {
                        picker.go_up()
                        event.accepted = true
                    }
                }
                Keys.onReturnPressed: picker.activate(currentIndex)
                Keys.onEnterPressed: picker.activate(currentIndex)
                // qmllint disable unqualified
                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string fileName
                    required property bool fileIsDir
                    readonly property bool current: ListView.isCurrentItem
                    objectName: "file_row_" + index
                    width: ListView.view.width
                    height: 40
                    radius: Theme.small_radius
                    color: current ? ColourRules.with_alpha(Theme.accent_deep, list.activeFocus ? 0.40 : 0.22)
                        : row_touch.containsMouse ? Theme.hover_overlay : "transparent"
                    MaterialIcon {
                        x: 12
                        width: 20
                        height: 40
                        size: 20
                        icon: row.fileIsDir ? "folder" : ""
                        colour: Theme.accent_light
                    }
                    LauncherText {
                        x: 44
                        width: row.width - 56
                        height: 40
                        text: row.fileName
                        elide: Text.ElideMiddle
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                        font.family: Theme.ui_font_family
                        font.weight: 700
                        size: 14
                        color: row.current ? Theme.bright_text_color : Theme.label_text_color
                    }
                    MouseArea {
                        id: row_touch
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            list.currentIndex = row.index
                            list.forceActiveFocus()
                        }
                        onDoubleClicked: picker.activate(row.index)
                    }
                }
                // qmllint enable unqualified
            }
            LauncherText {
                visible: files.status === FolderListModel.Ready && files.count === 0
                anchors.centerIn: parent
                text: "No files here"
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.ui_font_family
                size: 14
                color: Theme.secondary_text_color
            }
        }

        // The filter, then Cancel and Open; on a card too narrow for one row, the buttons go
        // under the filter.
        Item {
            id: footer
            x: 24
            y: card.height - 24 - height
            width: picker.content_width
            height: picker.footer_wraps ? 44 + 10 + 48 : 48

            Rectangle {
                id: filter_box
                objectName: "filter_box"
                implicitWidth: filter_text.implicitWidth + 28 + 30
                width: Math.min(implicitWidth, parent.width)
                y: picker.footer_wraps ? 0 : 2
                height: 44
                radius: Theme.field_radius
                color: Theme.field_surface
                border.width: 1
                border.color: activeFocus ? Theme.accent_color : Theme.field_border
                activeFocusOnTab: true
                KeyNavigation.tab: path_field
                KeyNavigation.backtab: list
                function step(by) {
                    const count = picker.filter_names.length
                    if (count > 0)
                        picker.filter_index = (picker.filter_index + by + count) % count
                }
                Keys.onUpPressed: step(-1)
                Keys.onDownPressed: step(1)
                Keys.onLeftPressed: step(-1)
                Keys.onRightPressed: step(1)
                Keys.onReturnPressed: list.forceActiveFocus()

                LauncherText {
                    id: filter_text
                    objectName: "filter_text"
                    x: 14
                    width: parent.width - 14 - 30
                    height: 44
                    text: picker.filter_names[picker.filter_index] || ""
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    font.family: Theme.ui_font_family
                    font.weight: 700
                    size: 14
                    color: Theme.primary_text_color
                }
                MaterialIcon {
                    x: parent.width - 30
                    width: 20
                    height: 44
                    size: 20
                    icon: "more_vert"
                    colour: Theme.secondary_text_color
                }
                // A click takes the next filter.
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        filter_box.forceActiveFocus()
                        filter_box.step(1)
                    }
                }
            }
            Row {
                id: buttons
                x: parent.width - width
                y: picker.footer_wraps ? 54 : 0
                spacing: 10
                DialogCardButton {
                    objectName: "cancel_button"
                    // Half the card's row at most, on a card that narrow.
                    width: Math.min(Math.max(110, content_width + 32), (picker.content_width - 10) / 2)
                    label: "Cancel"
                    onClicked: picker.answer("")
                }
                DialogCardButton {
                    objectName: "open_button"
                    width: Math.min(Math.max(110, content_width + 32), (picker.content_width - 10) / 2)
                    label: "Open"
                    fill: Theme.accent_color
                    border_colour: "transparent"
                    label_colour: Theme.on_accent_color
                    onClicked: picker.open_current()
                }
            }
        }
    }
}
