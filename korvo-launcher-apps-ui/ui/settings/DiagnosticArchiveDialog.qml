import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The diagnostic archive dialog over the whole window: creating (a spinner), ready (the path,
// "Open directory", "Share", "Copy archive path" and a compact "Close") or failed (the error, "Retry"
// and "Close"). A finished creation with neither an error nor a path counts as failed. It
// shows what its embedder gives it and raises one signal per choice; its keys are the shell's.
Item {
    id: dialog
    property bool creating: false
    property string archive_path: ""
    property string error_text: ""
    property string detail_text: ""
    property int warning_count: 0
    readonly property bool ready: !creating && error_text.length === 0 && archive_path.length !== 0
    readonly property bool failed: !creating && !ready
    readonly property real card_width: Math.min(width - 40, 540)
    readonly property real content_width: card_width - 64

    signal close()
    signal copy_path()
    signal open_directory()
    signal share()
    signal retry()

    function message() {
        if (creating)
            return "Collecting system information and logs\u2026 This can take a minute."
        if (ready)
            return warning_count === 0 ? "The archive was created successfully."
                                       : "The archive was created with " + warning_count
                                         + " collection warning(s). See SYSTEM.md for details."
        return error_text
    }

    Rectangle {
        objectName: "scrim"
        anchors.fill: parent
        color: ColourRules.with_alpha(Theme.scrim_color, 0.72)
    }
    DialogBackdropTouch {
        objectName: "backdrop_touch"
        anchors.fill: parent
        onDismissed: if (!dialog.creating) dialog.close()
    }
    BoxShadow {
        objectName: "card_shadow"
        x: card.x
        y: card.y
        width: card.width
        height: card.height
        radius: Theme.large_radius
        offset_y: 14
        blur: 30
        shadow_alpha: 0.35
    }
    Rectangle {
        id: card
        objectName: "card"
        x: (dialog.width - dialog.card_width) / 2
        y: (dialog.height - height) / 2
        width: dialog.card_width
        height: column.implicitHeight + 56
        color: Theme.card_surface
        border.width: 1
        border.color: Theme.card_border
        radius: Theme.large_radius
        CoverTouch {
            objectName: "card_touch"
            anchors.fill: parent
        }
        ColumnLayout {
            id: column
            x: 32
            y: 30
            width: dialog.content_width
            spacing: 16

            // Everything of the card but the message: its paddings, the other cells there are and
            // the spacing between all of them. The card is never taller than the window leaves it
            // (20 px above and below) while the message can give up lines: the message then shows
            // fewer whole lines, down to one, and scrolls, and every button stays in the window.
            readonly property real fixed_height: {
                const cells = [title, privacy_note, path_box, detail, directory_actions, close_row, retry_close]
                let sum = 30 + 26 + 58, count = 2
                for (const cell of cells) {
                    if (cell.visible) {
                        sum += cell.implicitHeight
                        ++count
                    }
                }
                return sum + 16 * (count - 1)
            }
            readonly property real message_height: {
                const text = message.item as ScrollingText
                if (!text)
                    return 0
                const lines = Math.max(1, Math.floor((dialog.height - 40 - fixed_height) / text.line_height))
                return Math.min(text.implicitHeight, lines * text.line_height)
            }

            Item {
                objectName: "header"
                Layout.fillWidth: true
                Layout.preferredHeight: 58
                Conditional {
                    objectName: "ArchiveDialogSpinner"
                    x: (dialog.content_width - 52) / 2
                    y: 3
                    condition: dialog.creating
                    sourceComponent: BusyIndicator { size: 52 }
                }
                Conditional {
                    objectName: "ArchiveDialogStatusIcon"
                    x: (dialog.content_width - 58) / 2
                    condition: !dialog.creating
                    // qmllint disable unqualified
                    sourceComponent: Rectangle {
                        readonly property color tone: dialog.ready ? Theme.accent_color : Theme.danger_color
                        width: 58
                        height: 58
                        radius: 29
                        border.width: 1
                        color: ColourRules.with_alpha(tone, 0.14)
                        border.color: ColourRules.with_alpha(tone, 0.40)
                        MaterialIcon {
                            anchors.fill: parent
                            size: 30
                            icon: dialog.ready ? "check_circle" : "error"
                            colour: dialog.ready ? Theme.accent_light : Theme.danger_color
                        }
                    }
                    // qmllint enable unqualified
                }
            }
            LauncherText {
                id: title
                objectName: "title"
                Layout.fillWidth: true
                text: dialog.creating ? "Creating diagnostic archive"
                                      : dialog.ready ? "Diagnostic archive is ready" : "Couldn't create diagnostic archive"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 22 * Theme.ui_scale
                color: Theme.primary_text_color
            }
            Conditional {
                id: message
                objectName: "ArchiveDialogMessage"
                Layout.fillWidth: true
                // The one cell that gives up height where the window is short.
                Layout.preferredHeight: column.message_height
                Layout.maximumHeight: column.message_height
                condition: true
                // qmllint disable unqualified
                // A failure's message is the daemon's error, however long it came.
                sourceComponent: ScrollingText {
                    text: Labels.shown_lines(dialog.message())
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.ui_font_family
                    size: 14 * Theme.ui_scale
                    color: dialog.error_text.length !== 0 ? Theme.danger_color : Theme.body_text_color
                }
                // qmllint enable unqualified
            }
            Conditional {
                id: privacy_note
                objectName: "ArchiveDialogPrivacyNote"
                Layout.fillWidth: true
                condition: dialog.creating || dialog.ready
                sourceComponent: LauncherText {
                    text: "Nothing is uploaded automatically. Raw logs and screenshots may contain personal or sensitive information."
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.family: Theme.ui_font_family
                    size: 12 * Theme.ui_scale
                    color: Theme.secondary_text_color
                }
            }
            Conditional {
                id: path_box
                objectName: "ArchiveDialogPath"
                Layout.fillWidth: true
                condition: dialog.ready
                // qmllint disable unqualified
                // However long the path, the box stays a few lines tall and scrolls, so the card
                // and its buttons stay in the window.
                sourceComponent: Rectangle {
                    implicitHeight: path_text.implicitHeight + 20
                    color: Theme.field_surface
                    border.width: 1
                    border.color: Theme.field_border
                    radius: Theme.field_radius
                    ScrollingText {
                        id: path_text
                        objectName: "path"
                        x: 12
                        y: 10
                        width: dialog.card_width - 88
                        height: implicitHeight
                        max_lines: 6
                        text: Labels.shown_lines(dialog.archive_path)
                        font.family: Theme.mono_font_family
                        size: 11 * Theme.ui_scale
                        color: Theme.label_text_color
                    }
                }
                // qmllint enable unqualified
            }
            Conditional {
                id: detail
                objectName: "ArchiveDialogDetail"
                Layout.fillWidth: true
                condition: dialog.detail_text.length !== 0
                // qmllint disable unqualified
                // The result line may quote the path: it is bounded as the path's box is.
                sourceComponent: ScrollingText {
                    text: Labels.shown_lines(dialog.detail_text)
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.ui_font_family
                    size: 12 * Theme.ui_scale
                    color: Theme.label_text_color
                }
                // qmllint enable unqualified
            }
            Conditional {
                id: directory_actions
                objectName: "ArchiveDirectoryActions"
                Layout.fillWidth: true
                condition: dialog.ready
                // qmllint disable unqualified
                sourceComponent: RowLayout {
                    spacing: 10
                    DialogPrimaryButton {
                        objectName: "ArchiveOpenDirectoryButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: implicitWidth
                        text: "Open directory"
                        onClicked: dialog.open_directory()
                    }
                    DialogSecondaryButton {
                        objectName: "ArchiveShareButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: implicitWidth
                        text: "Share"
                        onClicked: dialog.share()
                    }
                    DialogSecondaryButton {
                        objectName: "ArchiveCopyArchivePathButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: implicitWidth
                        text: "Copy archive path"
                        onClicked: dialog.copy_path()
                    }
                }
                // qmllint enable unqualified
            }
            Conditional {
                id: close_row
                objectName: "ArchiveDialogClose"
                Layout.fillWidth: true
                condition: dialog.ready
                // qmllint disable unqualified
                sourceComponent: Item {
                    implicitHeight: close_button.Layout.minimumHeight
                    DialogSecondaryButton {
                        id: close_button
                        objectName: "close_button"
                        compact: true
                        min_width: 116
                        width: Math.max(116, implicitWidth)
                        height: parent.height
                        x: (parent.width - width) / 2
                        text: "Close"
                        onClicked: dialog.close()
                    }
                }
                // qmllint enable unqualified
            }
            Conditional {
                id: retry_close
                objectName: "ArchiveDialogRetryClose"
                Layout.fillWidth: true
                condition: dialog.failed
                // qmllint disable unqualified
                sourceComponent: RowLayout {
                    spacing: 10
                    DialogPrimaryButton {
                        objectName: "retry_button"
                        Layout.fillWidth: true
                        Layout.preferredWidth: implicitWidth
                        text: "Retry"
                        onClicked: dialog.retry()
                    }
                    DialogSecondaryButton {
                        objectName: "close_button"
                        Layout.fillWidth: true
                        Layout.preferredWidth: implicitWidth
                        text: "Close"
                        onClicked: dialog.close()
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
