import QtQuick
import Korvo.Launcher

// A failure: a heading that says what failed (the root gives its own; an extension that did not
// start is the default) and the root's message; "Close" (`closed`, also the backdrop) and
// "Report a problem" (`report_clicked`). Its detail part is never shown.
DialogCard {
    id: dialog
    signal closed()
    signal report_clicked()

    title: "Couldn't start the extension"
    icon_name: "error"
    accent: Theme.danger_color
    icon_colour: Theme.danger_color
    max_card_width: 480
    first_label: "Close"
    second_label: "Report a problem"
    second_fill: Theme.accent_color
    second_label_colour: Theme.on_accent_color
    badge_prefix: "ErrorDialogGlyph"
    detail_name: "ErrorDialogDetail"
    detail_shown: false

    onBackdrop_clicked: closed()
    onFirst_clicked: closed()
    onSecond_clicked: report_clicked()
}
