import QtQuick
import QtTest
import Korvo.Launcher

// The diagnostic archive dialog as a component: which parts each state has, the texts, and
// what its buttons ask for.
Item {
    id: stage
    width: 1280
    height: 800

    Component {
        id: dialog_component
        DiagnosticArchiveDialog {
            width: 1280
            height: 800
            creating: false
            archive_path: ""
            error_text: ""
            detail_text: ""
            warning_count: 0
        }
    }

    LauncherTestCase {
        name: "DiagnosticArchiveDialog"

        readonly property var parts: ["ArchiveDialogSpinner", "ArchiveDialogStatusIcon", "ArchiveDialogMessage",
            "ArchiveDialogPrivacyNote", "ArchiveDialogPath", "ArchiveDialogDetail", "ArchiveDirectoryActions",
            "ArchiveDialogClose", "ArchiveDialogRetryClose"]

        function made(properties) {
            const dialog = createTemporaryObject(dialog_component, stage, properties)
            waitForRendering(dialog)
            return dialog
        }
        function present(dialog) {
            return parts.filter(name => findChild(dialog, name).item !== null)
        }
        function text_of(dialog, name) {
            return findChild(dialog, name).item.text
        }

        function test_each_state_has_its_parts_data() {
            return [
                { tag: "creating", creating: true, path: "", error: "",
                  parts: ["ArchiveDialogSpinner", "ArchiveDialogMessage", "ArchiveDialogPrivacyNote"],
                  title: "Creating diagnostic archive",
                  message: "Collecting system information and logs\u2026 This can take a minute." },
                { tag: "ready", creating: false, path: "/r/diag.zip", error: "",
                  parts: ["ArchiveDialogStatusIcon", "ArchiveDialogMessage", "ArchiveDialogPrivacyNote", "ArchiveDialogPath",
                          "ArchiveDirectoryActions", "ArchiveDialogClose"],
                  title: "Diagnostic archive is ready", message: "The archive was created successfully." },
                { tag: "failed", creating: false, path: "", error: "disk full",
                  parts: ["ArchiveDialogStatusIcon", "ArchiveDialogMessage", "ArchiveDialogRetryClose"],
                  title: "Couldn't create diagnostic archive", message: "disk full" },
                // Neither an error nor a path: failed all the same.
                { tag: "no path", creating: false, path: "", error: "",
                  parts: ["ArchiveDialogStatusIcon", "ArchiveDialogMessage", "ArchiveDialogRetryClose"],
                  title: "Couldn't create diagnostic archive", message: "" },
            ]
        }
        function test_each_state_has_its_parts(data) {
            const dialog = made({ creating: data.creating, archive_path: data.path, error_text: data.error })
            compare(present(dialog), data.parts)
            compare(findChild(dialog, "title").text, data.title)
            compare(text_of(dialog, "ArchiveDialogMessage"), data.message)
            if (data.tag === "ready")
                compare(findChild(findChild(dialog, "ArchiveDialogPath").item, "path").text, "/r/diag.zip")
            // A detail line shows in any state.
            dialog.detail_text = "Archive path copied"
            compare(present(dialog).includes("ArchiveDialogDetail"), true)
            compare(text_of(dialog, "ArchiveDialogDetail"), "Archive path copied")
        }

        function test_the_warning_count_and_the_status_mark() {
            const dialog = made({ archive_path: "/r/diag.zip", warning_count: 1 })
            compare(text_of(dialog, "ArchiveDialogMessage"),
                    "The archive was created with 1 collection warning(s). See SYSTEM.md for details.")
            const mark = findChild(dialog, "ArchiveDialogStatusIcon").item
            compare([String(mark.color), String(mark.border.color)], ["#233ea6ff", "#663ea6ff"])
            dialog.error_text = "boom"
            compare(String(findChild(dialog, "ArchiveDialogStatusIcon").item.color), "#23e0726d")
            compare(String(findChild(dialog, "ArchiveDialogMessage").item.color), "#e0726d")
        }

        function test_the_buttons_ask_for_their_actions_data() {
            return [
                { tag: "open", path: "/r/diag.zip", error: "", part: "ArchiveDirectoryActions", button: "ArchiveOpenDirectoryButton", asks: "open_directory" },
                { tag: "share", path: "/r/diag.zip", error: "", part: "ArchiveDirectoryActions", button: "ArchiveShareButton", asks: "share" },
                { tag: "copy", path: "/r/diag.zip", error: "", part: "ArchiveDirectoryActions", button: "ArchiveCopyArchivePathButton", asks: "copy_path" },
                { tag: "close ready", path: "/r/diag.zip", error: "", part: "ArchiveDialogClose", button: "close_button", asks: "close" },
                { tag: "retry", path: "", error: "x", part: "ArchiveDialogRetryClose", button: "retry_button", asks: "retry" },
                { tag: "close failed", path: "", error: "x", part: "ArchiveDialogRetryClose", button: "close_button", asks: "close" },
            ]
        }
        function test_the_buttons_ask_for_their_actions(data) {
            const dialog = made({ archive_path: data.path, error_text: data.error })
            const seen = []
            for (const name of ["open_directory", "share", "copy_path", "close", "retry"])
                dialog[name].connect(() => seen.push(name))
            const button = findChild(findChild(dialog, data.part).item, data.button)
            mouseClick(button)
            compare(seen, [data.asks])
        }

        // The ready state's actions: three buttons in a row, 10 apart, across the card's inner width.
        function test_the_actions_row_holds_three_buttons_10_apart() {
            const dialog = made({ archive_path: "/r/diag.zip" })
            const row = findChild(dialog, "ArchiveDirectoryActions").item
            const buttons = ["ArchiveOpenDirectoryButton", "ArchiveShareButton", "ArchiveCopyArchivePathButton"]
                .map(name => findChild(row, name))
            compare(buttons.map(button => button.text), ["Open directory", "Share", "Copy archive path"])
            compare(buttons.map(button => button.height), [40, 40, 40])
            compare(buttons[0].x, 0)
            for (let i = 1; i < 3; ++i)
                fuzzyCompare(buttons[i].x, buttons[i - 1].x + buttons[i - 1].width + 10, 1e-6)
            fuzzyCompare(buttons[2].x + buttons[2].width, findChild(dialog, "card").width - 64, 1e-6)
        }

        function test_the_compact_close_is_at_least_116_wide_and_centred() {
            const dialog = made({ archive_path: "/r/diag.zip" })
            const row = findChild(dialog, "ArchiveDialogClose")
            const button = findChild(row.item, "close_button")
            compare(button.compact, true)
            verify(button.width >= 116)
            compare(button.x, (row.width - button.width) / 2)
            compare(row.height, 32)
            compare(findChild(dialog, "card").width, 540)
        }

        function test_the_scrim_closes_unless_creating() {
            const dialog = made({ creating: true })
            let closed = 0
            dialog.close.connect(() => ++closed)
            mouseClick(dialog, 10, 10)
            compare(closed, 0)
            const card = findChild(dialog, "card")
            dialog.creating = false
            dialog.error_text = "x"
            mouseClick(dialog, card.x + 10, card.y + 10)
            compare(closed, 0)
            mouseClick(dialog, 10, 10)
            compare(closed, 1)
        }
    }
}
