import QtQuick
import QtQuick.Dialogs

// The launcher's open-file dialog: one existing file. It answers once, with the chosen file or,
// when cancelled, an empty URL.
FileDialog {
    signal answered(url file)

    fileMode: FileDialog.OpenFile
    onAccepted: answered(selectedFile)
    onRejected: answered("")
}
