import QtQuick

// The rail's "Copy bundle path" entry, shown with the diagnostic actions.
NavRailItem {
    kind: "action"
    label: "Copy bundle path"
    icon: "content_copy"
}
