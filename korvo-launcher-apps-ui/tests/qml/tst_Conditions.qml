import QtQuick
import QtTest
import Korvo.Launcher

Item {
    id: stage
    width: 100
    height: 100

    property bool shown: false
    Conditional {
        id: part
        condition: stage.shown
        sourceComponent: Item { property int mark: 0 }
    }

    LauncherTestCase {
        name: "Conditions"

        function test_the_owners_conditions() {
            const icon = (has_image, glyph_mode) => ({ has_image: has_image, glyph_mode: glyph_mode })
            compare(Conditions.app_icon_glyph_shown(icon(false, true)), true)
            compare(Conditions.app_icon_glyph_shown(icon(true, true)), false)
            compare(Conditions.app_icon_initial_shown(icon(false, false)), true)
            compare(Conditions.app_icon_initial_shown(icon(true, false)), false)

            const tile = { stopping: false, running: false, starting: false, abi_unsupported: false, show_badge: true }
            compare(Conditions.app_tile_status_shown(tile), false)
            for (const flag of ["stopping", "running", "starting", "abi_unsupported"]) {
                const flagged = Object.assign({}, tile)
                flagged[flag] = true
                compare(Conditions.app_tile_status_shown(flagged), true, flag)
            }
            compare(Conditions.app_tile_badge_shown({ tile: tile }), true)
            compare(Conditions.app_tile_badge_shown({ tile: null }), false)

            compare(Conditions.custom_identity_form_shown({ selected_profile_id: "custom" }), true)
            compare(Conditions.custom_identity_form_shown({ selected_profile_id: "Custom" }), false)
            for (const text of ["", "12:00 line"]) {
                const popup = { logs_text: text }
                verify(Conditions.logs_empty_state_shown(popup) !== Conditions.log_lines_shown(popup))
            }
            compare(Conditions.model_of(null).length, 0)
        }

        // Each time the condition turns true the part is made anew, from its defaults.
        function test_a_conditional_part_starts_from_its_defaults() {
            compare(part.item, null)
            stage.shown = true
            verify(part.item !== null)
            part.item.mark = 7
            stage.shown = false
            compare(part.item, null)
            compare(part.visible, false)
            stage.shown = true
            compare(part.item.mark, 0)
            stage.shown = false
        }
    }
}
