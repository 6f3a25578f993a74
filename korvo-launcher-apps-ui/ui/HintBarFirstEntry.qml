import QtQuick

// One hint of a bar's leading group. The bar's repeater hands it its row: the row's index and
// its record, whose `glyph`, `label` and `style` the entry shows. The record is the row of any
// model: a list model's role values, or an element of a plain list. A field the row lacks is
// empty.
HintEntry {
    required property int index
    required property var model
    readonly property var hint: model.modelData !== undefined ? model.modelData : model

    function field(name) {
        const value = hint ? hint[name] : undefined
        return value === undefined || value === null ? "" : String(value)
    }

    glyph: field("glyph")
    label: field("label")
    style: field("style")
}
