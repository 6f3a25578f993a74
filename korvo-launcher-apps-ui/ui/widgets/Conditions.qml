pragma Singleton
import QtQuick

// The condition functions of the shared components' conditional parts, in one place. Each takes
// its owner (the component instance) and reads only the properties named; they are pure, so a
// binding that calls one depends on exactly what it read.
QtObject {
    // AppIcon (has_image, glyph_mode): the squircle and glyph layers without an image in glyph
    // mode; the initial without an image otherwise. glyph_mode is read only without an image.
    function app_icon_glyph_shown(icon) {
        return !icon.has_image && icon.glyph_mode
    }
    function app_icon_initial_shown(icon) {
        return !icon.has_image && !icon.glyph_mode
    }

    // AppTile (stopping, running, starting, abi_unsupported): the status layer shows while any
    // status flag is set.
    function app_tile_status_shown(tile) {
        return tile.stopping || tile.running || tile.starting || tile.abi_unsupported
    }

    // The status layer's badge (the layer's tile, and its show_badge, true by default); nothing
    // once the layer has lost its tile.
    function app_tile_badge_shown(layer) {
        return layer.tile ? layer.tile.show_badge : false
    }

    // DeviceIdentityPage (selected_profile_id): the custom form for exactly "custom".
    function custom_identity_form_shown(page) {
        return page.selected_profile_id === "custom"
    }

    // LogsPopup (logs_text): the empty state and the log lines, never both.
    function logs_empty_state_shown(popup) {
        return popup.logs_text === ""
    }
    function log_lines_shown(popup) {
        return popup.logs_text !== ""
    }

    // AppSettingsRow (show_chevron): the chevron of the rows that open a sheet.
    function app_settings_row_chevron_shown(row) {
        return row.show_chevron
    }

    // A repeater's model: the property's model, or none when it holds no model.
    function model_of(model) {
        return model ? model : []
    }
}
