import QtQuick

// One hint of a bar's leading or trailing group. The bar's repeater hands it its row: the row's
// index and its record (the row's `glyph`, `label` and `style` roles), which the entry shows and
// follows when the row changes. A field the row lacks is empty.
HintEntry {
    required property int index
    required property var model
    readonly property var hint: model

    function field(name) {
        const value = hint ? hint[name] : undefined
        return value === undefined || value === null ? "" : String(value)
    }

    glyph: field("glyph")
    label: field("label")
    style: field("style")
}
