import QtQuick

// The rail's "Create diagnostic archive" entry, shown with the diagnostic actions.
NavRailItem {
    kind: "action"
    label: "Create diagnostic archive"
    icon: "storage"
}
