import QtQuick
import Korvo.Launcher

// The modal card both dialogs are made of: a dimming backdrop over the whole dialog (a left click
// on it, pressed once the dialog was shown, is `backdrop_clicked`), the card's shadow, and the centred card with its icon disc, title,
// message, an optional detail part and two buttons. The card is min(width − 40,
// max_card_width) wide and as tall as its column; clicks on it outside the buttons do nothing.
// The badges carry "B" and "A" unless desktop_mode; they are the parts badge_prefix + "A" and
// + "B" of the first and the second button.
Item {
    id: dialog
    property string title: ""
    property string message: ""
    property string icon_name: ""
    property color accent: Theme.accent_color
    property color icon_colour: Theme.accent_color
    property real max_card_width: 460
    property bool desktop_mode: false
    property string first_label: ""
    property string second_label: ""
    property color second_fill: Theme.accent_color
    property color second_label_colour: Theme.on_accent_color
    property string badge_prefix: ""
    // The part between the message and the buttons, by name and condition; none by default.
    property string detail_name: ""
    property bool detail_shown: false
    property Component detail: null

    readonly property string first_button_glyph: desktop_mode ? "" : "B"
    readonly property string second_button_glyph: desktop_mode ? "" : "A"
    readonly property real card_width: Math.min(width - 40, max_card_width)
    readonly property real content_width: card_width - 64
    readonly property real card_x: (width - card_width) / 2
    readonly property real card_y: (height - card.height) / 2

    signal backdrop_clicked()
    signal first_clicked()
    signal second_clicked()

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: Theme.scrim_color
    }
    DialogBackdropTouch {
        objectName: "backdrop_touch"
        anchors.fill: parent
        onDismissed: dialog.backdrop_clicked()
    }

    BoxShadow {
        objectName: "card_shadow"
        x: dialog.card_x
        y: dialog.card_y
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
        x: dialog.card_x
        y: dialog.card_y
        width: dialog.card_width
        height: column.implicitHeight
        color: Theme.card_surface
        border.width: 1
        border.color: Theme.card_border
        radius: Theme.large_radius
        CoverTouch {
            objectName: "card_touch"
            anchors.fill: parent
        }

        Column {
            id: column
            objectName: "column"
            width: dialog.card_width
            topPadding: 32
            bottomPadding: 26
            leftPadding: 32
            rightPadding: 32
            spacing: 18

            Item {
                objectName: "icon_row"
                width: dialog.content_width
                height: 60

                Rectangle {
                    objectName: "icon_disc"
                    x: (dialog.content_width - 60) / 2
                    width: 60
                    height: 60
                    radius: 30
                    color: ColourRules.with_alpha(dialog.accent, 0.14)
                    border.width: 1
                    border.color: ColourRules.with_alpha(dialog.accent, 0.40)

                    MaterialIcon {
                        objectName: "icon"
                        x: (60 - width) / 2
                        width: 30
                        height: 60
                        size: 30
                        icon: dialog.icon_name
                        colour: dialog.icon_colour
                    }
                }
            }
            LauncherText {
                objectName: "title"
                width: dialog.content_width
                text: Labels.shown_lines(dialog.title)
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.ui_font_family
                font.weight: 800
                size: 22 * Theme.ui_scale
                color: Theme.primary_text_color
            }
            // Asked for at normal weight; with only the bold faces embedded it draws bold.
            LauncherText {
                objectName: "message"
                width: dialog.content_width
                text: Labels.shown_lines(dialog.message)
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.ui_font_family
                font.weight: Font.Normal
                size: 14 * Theme.ui_scale
                color: Theme.body_text_color
            }
            Conditional {
                objectName: dialog.detail_name
                width: dialog.content_width
                condition: dialog.detail_shown
                sourceComponent: dialog.detail
            }
            // The buttons share the row equally unless a label needs more than its half.
            Item {
                id: buttons
                objectName: "buttons"
                readonly property real half: (dialog.content_width - 12) / 2
                readonly property real first_width: first.content_width > half ? first.content_width
                    : second.content_width > half ? Math.max(first.content_width, 2 * half - second.content_width)
                    : half
                width: dialog.content_width
                height: 48

                DialogCardButton {
                    id: first
                    objectName: "first_button"
                    width: buttons.first_width
                    label: dialog.first_label
                    glyph: dialog.first_button_glyph
                    badge_name: dialog.badge_prefix + "A"
                    onClicked: dialog.first_clicked()
                }
                DialogCardButton {
                    id: second
                    objectName: "second_button"
                    x: buttons.first_width + 12
                    width: Math.max(second.content_width, dialog.content_width - 12 - buttons.first_width)
                    label: dialog.second_label
                    fill: dialog.second_fill
                    border_colour: "transparent"
                    label_colour: dialog.second_label_colour
                    glyph: dialog.second_button_glyph
                    badge_name: dialog.badge_prefix + "B"
                    onClicked: dialog.second_clicked()
                }
            }
        }
    }
}
