pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Korvo.Launcher

// The left half of the controls sheet: "No profile", the app's assignable profiles and the four
// starting points. It marks its focused element from the page's focus position and asks its
// column to reveal a card or a starting-point row when the focus arrives on it.
Column {
    id: chooser
    property var page
    readonly property int rows: page.rows_of(page.profile_options)
    readonly property bool no_profile_focused: page.focus_index === 0
    readonly property bool first_start_row_focused: page.focus_index === rows + 1 || page.focus_index === rows + 2
    readonly property bool second_start_row_focused: page.focus_index === rows + 3 || page.focus_index === rows + 4
    signal reveal_chooser_band(real top, real height)

    spacing: 8
    // The narrowest it lays out: a card's paddings and mark, or two equal starting points each
    // wide enough for its label.
    Layout.minimumWidth: Math.max(64, 2 * Math.max(native_pad.implicitWidth, dual_stick.implicitWidth,
                                                   keyboard.implicitWidth, blank.implicitWidth) + 8)

    ChangeTracker {
        watch: chooser.no_profile_focused
        onChange: value => { if (value) chooser.reveal_chooser_band(no_profile.y, no_profile.height) }
    }
    ChangeTracker {
        watch: chooser.first_start_row_focused
        onChange: value => { if (value) chooser.reveal_chooser_band(first_row.y, first_row.height) }
    }
    ChangeTracker {
        watch: chooser.second_start_row_focused
        onChange: value => { if (value) chooser.reveal_chooser_band(second_row.y, second_row.height) }
    }

    Item {
        width: chooser.width
        height: assigned_caption.implicitHeight + 2
        SectionLabel {
            id: assigned_caption
            x: 4
            width: parent.width - 4
            text: "ASSIGNED PROFILE"
        }
    }
    ControlsProfileOptionRow {
        id: no_profile
        objectName: "no_profile"
        width: chooser.width
        minimum_height: 64 * Theme.ui_scale
        title: "No profile"
        detail: "Pass physical input through unchanged"
        // Only the exact label: a profile that happens to be named alike is a profile.
        chosen: chooser.page.assigned_profile_label === "No profile"
        focused: chooser.no_profile_focused
        onChosen_clicked: chooser.page.act(0, false)
    }
    Repeater {
        model: chooser.page.profile_options
        delegate: ControlsProfileOptionRow {
            id: option
            required property int index
            required property var model
            objectName: "profile_" + index
            width: chooser.width
            title: model.name
            detail: model.detail
            chosen: model.assigned
            focused: chooser.page.focus_index === index + 1
            onChosen_clicked: chooser.page.act(index + 1, false)
            ChangeTracker {
                watch: option.focused
                onChange: value => { if (value) chooser.reveal_chooser_band(option.y, option.height) }
            }
        }
    }
    Item {
        width: chooser.width
        height: 12 + start_caption.implicitHeight + 2
        SectionLabel {
            id: start_caption
            x: 4
            y: 12
            width: parent.width - 4
            text: "STARTING POINT"
        }
    }
    // Each row's two buttons are equal halves of it; the chooser is never so narrow that a half
    // is narrower than a label.
    Row {
        id: first_row
        readonly property real half: (chooser.width - 8) / 2
        spacing: 8
        ControlsButton {
            id: native_pad
            objectName: "start_native_gamepad"
            width: first_row.half
            text: "Native pad"
            highlighted: chooser.page.focus_index === chooser.rows + 1
            onClicked: chooser.page.act(chooser.rows + 1, false)
        }
        ControlsButton {
            id: dual_stick
            objectName: "start_touch_dual_stick"
            width: first_row.half
            text: "Dual stick"
            highlighted: chooser.page.focus_index === chooser.rows + 2
            onClicked: chooser.page.act(chooser.rows + 2, false)
        }
    }
    Row {
        id: second_row
        readonly property real half: (chooser.width - 8) / 2
        spacing: 8
        ControlsButton {
            id: keyboard
            objectName: "start_keyboard_mouse"
            width: second_row.half
            text: "Keyboard"
            highlighted: chooser.page.focus_index === chooser.rows + 3
            onClicked: chooser.page.act(chooser.rows + 3, false)
        }
        ControlsButton {
            id: blank
            objectName: "start_blank"
            width: second_row.half
            text: "Blank"
            highlighted: chooser.page.focus_index === chooser.rows + 4
            onClicked: chooser.page.act(chooser.rows + 4, false)
        }
    }
}
