import QtQuick
import QtTest
import Korvo.Launcher

// The App Stores and Extensions pages with their rows, controls and badges, fed by list models
// as the window feeds them.
Rectangle {
    id: stage
    width: 1000
    height: 800
    color: "black"

    Component {
        id: stores_component
        AppStoresPage { width: 1000; height: 800 }
    }
    Component {
        id: extensions_component
        ExtensionsPage { width: 1000; height: 800 }
    }
    Component {
        id: model_component
        ListModel {}
    }

    LauncherTestCase {
        id: test
        name: "StoreExtensionPages"

        function store(id, fields) {
            return Object.assign({ display_name: "Store " + id, store_id: id, initial: "S", status_text: "",
                                   short_description: "Apps of " + id, icon: "", has_icon: false,
                                   installed: false, installing: false }, fields || {})
        }
        function extension(id, fields) {
            return Object.assign({ display_name: "Ext " + id, extension_id: id, initial: "E", status_text: "",
                                   action_id: "", action_label: "", status_detail: "", version: "",
                                   installed: false, installing: false, live_enabled: false, running: false },
                                 fields || {})
        }
        function model_of(records) {
            const model = createTemporaryObject(model_component, test)
            for (const record of records)
                model.append(record)
            return model
        }
        function children_named(item, name, out) {
            if (item.objectName === name)
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                children_named(item.children[i], name, out)
            return out
        }
        function rows(page, name) {
            const found = children_named(page, name, [])
            return found.sort((a, b) => a.y - b.y)
        }
        function part(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }
        // What a conditional of the item holds, or null.
        function held(item, name) {
            return part(item, name).item
        }
        function box(page, item) {
            const at = item.mapToItem(page, 0, 0)
            return Qt.rect(at.x, at.y, item.width, item.height)
        }

        function test_page_widths_cap_the_column_and_rows_stay_at_least_88_data() {
            return [
                { tag: "stores 600", component: stores_component, row: "AppStoreRow", width: 600, x: 32, row_width: 536 },
                { tag: "stores 1000", component: stores_component, row: "AppStoreRow", width: 1000, x: 172, row_width: 656 },
                { tag: "extensions 600", component: extensions_component, row: "ExtensionRow", width: 600, x: 32, row_width: 536 },
                { tag: "extensions 1000", component: extensions_component, row: "ExtensionRow", width: 1000, x: 152, row_width: 696 },
            ]
        }
        function test_page_widths_cap_the_column_and_rows_stay_at_least_88(data) {
            const records = data.row === "AppStoreRow" ? [store("a"), store("b", { installed: true })]
                                                       : [extension("a"), extension("b", { installed: true })]
            const model = model_of(records)
            const page = createTemporaryObject(data.component, stage,
                                               data.row === "AppStoreRow" ? { stores: model, width: data.width }
                                                                          : { extensions: model, width: data.width })
            tryCompare(page, "content_width", Math.min(data.width, data.row === "AppStoreRow" ? 720 : 760))
            const found = rows(page, data.row)
            compare(found.length, 2)
            for (const row of found) {
                const at = box(page, row)
                compare(at.x, data.x)
                compare(at.width, data.row_width)
                verify(at.height >= 88, "row height " + at.height)
            }
            verify(box(page, found[1]).y >= box(page, found[0]).y + found[0].height + 12)
            // The header spans the rows: the Extensions page's Install button ends where they do.
            if (data.row === "ExtensionRow") {
                const install = part(page, "install_button")
                compare(box(page, install).x + install.width, data.x + data.row_width)
            }
        }

        // From the page's narrowest (its implicit width), which the window never goes below, to
        // its widest, each card keeps its parts apart and inside it in either presentation: the
        // name (never less than its least, so never elided to nothing) and the version end 16 px
        // before the controls, the controls 16 px inside the card; the headers' texts are whole,
        // the Extensions subtitle broken between words beside its Install button. Given less than
        // its narrowest, the page keeps that width and scrolls sideways.
        function test_from_the_narrowest_width_on_the_cards_parts_stay_apart_and_inside_data() {
            return [
                { tag: "stores", component: stores_component, row: "AppStoreRow", line: "title", name: "title",
                  controls: ["progress", "open", "install"],
                  records: [store("a"), store("b", { installed: true }),
                            store("c", { installing: true, status_text: "Downloading... 42% (12.5 MB)" }),
                            store("d", { display_name: "A store whose name runs on and on" })] },
                { tag: "extensions", component: extensions_component, row: "ExtensionRow", line: "name_line", name: "name",
                  controls: ["progress", "delete_control", "action"],
                  records: [extension("a", { installed: true, version: "1.4.2", action_id: "open",
                                             action_label: "Open settings" }),
                            extension("b", { installed: true, version: "10.0.12" }),
                            extension("c", { installing: true }),
                            extension("d", { action_id: "run", action_label: "Run" }),
                            extension("e", { display_name: "An extension whose name runs on and on", version: "2.0" })] },
            ]
        }
        function test_from_the_narrowest_width_on_the_cards_parts_stay_apart_and_inside(data) {
            for (const desktop of [true, false]) {
                const model = model_of(data.records)
                const page = createTemporaryObject(data.component, stage,
                    data.row === "AppStoreRow" ? { stores: model, desktop_layout: desktop }
                                               : { extensions: model, desktop_layout: desktop })
                waitForRendering(page)
                const least = page.implicitWidth
                verify(least > 64 + 16 + 58 + 16 + 56, "narrowest " + least)
                for (let width = least; width < least + 400; width += 37) {
                    page.width = width
                    waitForRendering(page)
                    const where = (desktop ? "desktop " : "gamepad ") + width + ": "
                    const found = rows(page, data.row)
                    compare(found.length, data.records.length)
                    for (const [index, row] of found.entries()) {
                        const card = part(row, "card")
                        const name = part(row, data.line)
                        const controls = part(row, "controls")
                        const named = name.mapToItem(card, 0, 0)
                        const column = controls.mapToItem(card, 0, 0)
                        const label = where + "row " + index
                        verify(part(row, data.name).width >= row.least_name_width - 0.5,
                               label + " name " + part(row, data.name).width)
                        verify(named.x + name.width <= column.x - 16 + 0.5, label + " name into the controls")
                        verify(column.x + controls.width <= card.width - 16 + 0.5, label + " controls out of the card")
                        for (const control of data.controls) {
                            const shown = held(row, control)
                            if (shown === null)
                                continue
                            const at = shown.mapToItem(card, 0, 0)
                            verify(at.x >= column.x - 0.5 && at.x + shown.width <= card.width - 16 + 0.5,
                                   label + " " + control + " at " + at.x + ".." + (at.x + shown.width))
                        }
                    }
                    for (const name of ["page_title", "page_subtitle"]) {
                        const text = part(page, name)
                        verify(text.contentWidth <= text.width + 0.5, where + name + " runs past its width")
                    }
                    if (data.row === "ExtensionRow") {
                        const subtitle = part(page, "page_subtitle")
                        const install = part(page, "install_button")
                        verify(box(page, subtitle).x + subtitle.width + 16 <= box(page, install).x + 0.5,
                               where + "the subtitle under the Install button")
                    }
                }
                // Given less, the page is laid out at its narrowest and scrolls sideways to it.
                page.width = least - 100
                waitForRendering(page)
                compare(part(page, "content").width, least - 64)
                compare(part(page, "scroll").contentWidth, least)
            }
        }

        function test_one_store_control_by_state_data() {
            return [
                { tag: "not installed", fields: {}, control: "install", line: "Apps of s", colour: "#8a909c" },
                { tag: "installed", fields: { installed: true }, control: "open", line: "Apps of s", colour: "#8a909c" },
                { tag: "installing", fields: { installing: true, status_text: "Downloading... 42% (x)" },
                  control: "progress", line: "Downloading... 42% (x)", colour: "#7cc2ff" },
                { tag: "installing again", fields: { installed: true, installing: true }, control: "progress",
                  line: "", colour: "#7cc2ff" },
                { tag: "failed", fields: { status_text: "Install failed: offline" }, control: "install",
                  line: "Install failed: offline", colour: "#8a909c" },
            ]
        }
        function test_one_store_control_by_state(data) {
            const page = createTemporaryObject(stores_component, stage, { stores: model_of([store("s", data.fields)]) })
            const row = rows(page, "AppStoreRow")[0]
            for (const name of ["progress", "open", "install"])
                compare(held(row, name) !== null, name === data.control, name)
            compare(part(row, "description").text, data.line)
            compare(part(row, "description").color, data.colour)
            compare(part(row, "icon").dimmed, data.fields.installing === true)
            if (data.control === "progress")
                compare(part(held(row, "progress"), "status_line").text,
                        data.fields.status_text ? data.fields.status_text : "Installing\u2026")
        }

        function test_store_clicks_carry_the_store_id() {
            const page = createTemporaryObject(stores_component, stage,
                                               { stores: model_of([store("on", { installed: true }), store("off")]) })
            const installs = createTemporaryObject(spy_component, test, { target: page, signalName: "install_store" })
            const opens = createTemporaryObject(spy_component, test, { target: page, signalName: "open_store" })
            const [installed, other] = rows(page, "AppStoreRow")
            mouseClick(part(installed, "card"), 20, 20)
            mouseClick(held(installed, "open"))
            mouseClick(part(other, "card"), 20, 20)
            mouseClick(held(other, "install"))
            compare(opens.count, 2)
            compare(opens.signalArguments[0][0], "on")
            compare(installs.count, 1)
            compare(installs.signalArguments[0][0], "off")
        }

        function test_the_focused_store_has_the_blue_border() {
            const page = createTemporaryObject(stores_component, stage,
                                               { stores: model_of([store("a"), store("b")]), focused_index: 1 })
            const [first, second] = rows(page, "AppStoreRow")
            compare(part(second, "card").border.width, 2)
            compare(part(second, "card").border.color, "#3ea6ff")
            compare(part(first, "card").border.width, 1)
            page.focused_index = 5
            compare(part(second, "card").border.width, 1)
        }

        function test_badges_follow_the_layout_and_grow_the_buttons_leftwards() {
            const page = createTemporaryObject(stores_component, stage, {
                stores: model_of([store("a", { installed: true }), store("b")]), desktop_layout: true })
            const [open_row, install_row] = rows(page, "AppStoreRow")
            const open = held(open_row, "open"), install = held(install_row, "install")
            compare(held(open, "glyph"), null)
            // 14 px either side of the label, right-aligned in the row's 190 px column.
            fuzzyCompare(open.width, part(open, "label").implicitWidth + 28, 1)
            compare(box(page, open).x + open.width, box(page, open_row).x + open_row.width - 16)
            const [open_width, install_width] = [open.width, install.width]
            const right = box(page, open).x + open.width
            page.desktop_layout = false
            compare(held(open, "glyph").accent, true)
            compare(held(install, "glyph").accent, false)
            tryCompare(open, "width", open_width + 27)
            compare(install.width, install_width + 27)
            compare(box(page, open).x + open.width, right)

            const extensions = createTemporaryObject(extensions_component, stage, { extensions: model_of([]), desktop_layout: true })
            verify(held(part(extensions, "install_button"), "glyph") !== null)
        }

        // The last row going (an uninstall) is read to its end without a fault: a removed delegate's
        // record is null while its parts still read it, and any warning fails the case.
        function test_the_last_extension_row_goes_quietly() {
            const model = model_of([extension("x", { installed: true, version: "1.0", action_id: "go",
                                                     action_label: "Go" })])
            const page = createTemporaryObject(extensions_component, stage, { extensions: model })
            compare(rows(page, "ExtensionRow").length, 1)
            model.remove(0)
            tryVerify(() => rows(page, "ExtensionRow").length === 0)
        }

        // Installed stores and extensions get the dark button with the accent badge, the others
        // the accent button with the plain one; the 14.5 px label is drawn at 21.75 at 1.5 times.
        function test_the_row_buttons_take_the_look_of_their_state() {
            Theme.ui_scale = 1.5
            const stores = createTemporaryObject(stores_component, stage, {
                stores: model_of([store("a", { installed: true }), store("b")]) })
            const [open_row, install_row] = rows(stores, "AppStoreRow")
            const extensions = createTemporaryObject(extensions_component, stage, {
                extensions: model_of([extension("x", { installed: true, action_id: "go", action_label: "Go" }),
                                      extension("y", { action_id: "go", action_label: "Go" })]) })
            const [installed_row, new_row] = rows(extensions, "ExtensionRow")
            const dark = ["#1f2228", "#2c313a", "#e7eaf0", true]
            const accent = ["#3ea6ff", "#3ea6ff", "#08131f", false]
            for (const [button, look] of [[held(open_row, "open"), dark], [held(install_row, "install"), accent],
                                          [held(held(installed_row, "delete_control"), "action"), dark],
                                          [held(new_row, "action"), accent]]) {
                const label = part(button, "label")
                compare([String(button.rest_color), String(button.border.color), String(label.color),
                         held(button, "glyph").accent], look, button.objectName)
                fuzzyCompare(drawn_text_size(label), 21.75, 1e-6)
            }
        }

        function test_one_extension_control_by_state_data() {
            return [
                { tag: "installing", fields: { installing: true, installed: true, action_id: "go" }, control: "progress" },
                { tag: "installed", fields: { installed: true }, control: "delete_control", installed_action: false },
                { tag: "installed with an action", fields: { installed: true, action_id: "go", action_label: "Go" },
                  control: "delete_control", installed_action: true },
                { tag: "not installed with an action", fields: { action_id: "go", action_label: "Go" }, control: "action" },
                { tag: "nothing to do", fields: {}, control: "" },
            ]
        }
        function test_one_extension_control_by_state(data) {
            const page = createTemporaryObject(extensions_component, stage, { extensions: model_of([extension("x", data.fields)]) })
            const row = rows(page, "ExtensionRow")[0]
            for (const name of ["progress", "delete_control", "action"])
                compare(held(row, name) !== null, name === data.control, name)
            if (data.control === "delete_control")
                compare(held(held(row, "delete_control"), "action") !== null, data.installed_action)
        }

        function test_the_extension_state_line_data() {
            return [
                { tag: "installing, no text", fields: { installing: true, running: true }, line: "", colour: "#7cc2ff" },
                { tag: "failure text", fields: { status_text: "Install failed: x", running: true }, line: "Install failed: x" },
                { tag: "detail", fields: { status_detail: "Needs a restart", running: true }, line: "Needs a restart" },
                { tag: "running", fields: { running: true, live_enabled: true }, line: "Running" },
                { tag: "live", fields: { live_enabled: true }, line: "Installed, live enabled" },
                { tag: "not live", fields: {}, line: "Installed, live disabled" },
            ]
        }
        function test_the_extension_state_line(data) {
            const page = createTemporaryObject(extensions_component, stage,
                                               { extensions: model_of([extension("x", Object.assign({ version: "1.2" }, data.fields))]) })
            const row = rows(page, "ExtensionRow")[0]
            compare(part(row, "state_line").text, data.line)
            compare(part(row, "state_line").color, data.colour || "#8a909c")
            // The version goes while installing.
            compare(held(row, "version") !== null, data.fields.installing !== true)
            if (held(row, "version"))
                compare(held(row, "version").text, "v1.2")
        }

        // The name line is as tall as its texts, with or without the version, and the name and
        // state lines together sit centred in the row, the version centred on the name line.
        function test_the_name_line_is_as_tall_as_its_texts_data() {
            return [{ tag: "with a version", version: "1.2" }, { tag: "without", version: "" }]
        }
        function test_the_name_line_is_as_tall_as_its_texts(data) {
            const page = createTemporaryObject(extensions_component, stage,
                                               { extensions: model_of([extension("x", { version: data.version, installed: true })]) })
            const row = rows(page, "ExtensionRow")[0]
            const line = part(row, "name_line"), name = part(row, "name"), state = part(row, "state_line")
            waitForItemPolished(line.parent)
            const version = held(row, "version")
            compare(version !== null, data.version !== "")
            fuzzyCompare(line.height, Math.max(name.implicitHeight, version ? version.implicitHeight : 0), 1e-6)
            const top = line.mapToItem(row, 0, 0).y, bottom = state.mapToItem(row, 0, state.height).y
            fuzzyCompare((top + bottom) / 2, row.height / 2, 0.5)
            if (version)
                fuzzyCompare(version.mapToItem(line, 0, version.height / 2).y, line.height / 2, 0.5)
        }

        function test_extension_requests() {
            const page = createTemporaryObject(extensions_component, stage, { extensions: model_of([
                extension("inst", { installed: true, action_id: "setup", action_label: "Set up" }),
                extension("new", { action_id: "run", action_label: "Run" })]) })
            const menus = createTemporaryObject(spy_component, test, { target: page, signalName: "open_context_menu" })
            const actions = createTemporaryObject(spy_component, test, { target: page, signalName: "launch_action" })
            const picks = createTemporaryObject(spy_component, test, { target: page, signalName: "pick_bundle" })
            const [installed, other] = rows(page, "ExtensionRow")

            mousePress(part(installed, "card"), 30, 40, Qt.RightButton)
            mouseRelease(part(installed, "card"), 30, 40, Qt.RightButton)
            mouseClick(part(installed, "card"), 30, 40)  // the left button asks nothing
            compare(menus.count, 1)
            const at = box(page, installed)
            compare(Array.from(menus.signalArguments[0]), ["inst", true, false, at.x + 30, at.y + 40])

            const control = held(installed, "delete_control")
            const glyph = part(control, "delete_button")
            mouseClick(glyph)
            compare(menus.count, 2)
            const corner = glyph.mapToItem(page, 42, 42)
            compare(Array.from(menus.signalArguments[1]), ["inst", true, false, corner.x, corner.y])

            mouseClick(held(control, "action"))
            mouseClick(held(other, "action"))
            compare(actions.count, 2)
            compare(Array.from(actions.signalArguments[0]), ["inst", "setup"])
            compare(Array.from(actions.signalArguments[1]), ["new", "run"])
            mouseClick(part(page, "install_button"))
            compare(picks.count, 1)
        }

        function test_the_progress_segment_sweeps() {
            const page = createTemporaryObject(extensions_component, stage,
                                               { extensions: model_of([extension("x", { installing: true })]) })
            // The column's width is the card's, once laid out.
            waitForRendering(page)
            const progress = held(rows(page, "ExtensionRow")[0], "progress")
            compare(progress.width, 248)
            compare(part(progress, "status_line").text, "Installing\u2026")
            const segment = part(progress, "segment")
            compare(segment.width, 248 * 0.42)
            const first = segment.x
            tryVerify(() => segment.x !== first)
            verify(segment.x >= 0 && segment.x + segment.width <= 248 + 0.01)
        }

        // Every segment follows the one clock: two rows of a page, and a page's row made later,
        // sit at the same x; with no row left the clock stops, and the window with it.
        function test_the_progress_segments_move_in_step() {
            const segment = page => part(held(rows(page, "ExtensionRow")[0], "progress"), "segment")
            const page = createTemporaryObject(extensions_component, stage, {
                extensions: model_of([extension("x", { installing: true }), extension("y", { installing: true })]) })
            waitForRendering(page)
            const both = [0, 1].map(i => part(held(rows(page, "ExtensionRow")[i], "progress"), "segment"))
            const first = both[0].x
            tryVerify(() => both[0].x !== first)
            compare(both[1].x, both[0].x)
            const later = createTemporaryObject(extensions_component, stage,
                                                { extensions: model_of([extension("z", { installing: true })]) })
            waitForRendering(later)
            const joined = segment(later)
            compare(joined.x, both[0].x)
            const at = joined.x
            tryVerify(() => joined.x !== at)
            compare(joined.x, both[0].x)
            verify(AnimationClock.frames.running)
            page.destroy()
            later.destroy()
            tryVerify(() => !AnimationClock.frames.running)
        }
    }

    Component {
        id: spy_component
        SignalSpy {}
    }
}
