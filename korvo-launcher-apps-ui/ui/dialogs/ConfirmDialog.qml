import QtQuick
import Korvo.Launcher

// The question asked before an action staged by the shell: "Cancel" and the confirming button,
// in red with the "delete" icon when destructive, else in blue with "info". It decides nothing:
// `cancelled` (the backdrop or Cancel) and `confirmed` hand the answer to the root.
DialogCard {
    id: dialog
    property string confirm_label: "Confirm"
    property bool destructive: false

    signal cancelled()
    signal confirmed()

    icon_name: destructive ? "delete" : "info"
    accent: destructive ? Theme.danger_color : Theme.accent_color
    icon_colour: destructive ? Theme.danger_color : Theme.accent_light
    max_card_width: 460
    first_label: "Cancel"
    second_label: confirm_label
    second_fill: destructive ? Theme.danger_fill : Theme.accent_color
    second_label_colour: destructive ? Theme.bright_text_color : Theme.on_accent_color
    badge_prefix: "ConfirmDialogGlyph"

    onBackdrop_clicked: cancelled()
    onFirst_clicked: cancelled()
    onSecond_clicked: confirmed()
}
