import QtQuick
import QtTest
import Korvo.Launcher
import KorvoTest

Rectangle {
    id: stage
    width: 1280
    height: 800
    color: "black"

    Component {
        id: page_component
        GraphicsPage {
            sheet_width: stage.width
            sheet_height: stage.height
        }
    }

    LauncherTestCase {
        name: "GraphicsPage"

        readonly property var mode_ids: ["auto", "host", "swiftshader-vulkan", "software-canvas"]
        readonly property var resolution_ids: ["inherit", "native", "app"]
        readonly property var abi_ids: ["auto", "force-x86_64", "force-arm64-v8a"]

        function part(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }
        function opened(properties) {
            const page = createTemporaryObject(page_component, stage, properties)
            page.sheet_open = true
            tryCompare(part(page, "panel"), "x", 840)
            return page
        }
        // The root callbacks called from here on.
        function requests(page) {
            RootCalls.clear()
            return RootCalls
        }
        function abi_row(page, id) {
            return part(page, "abi_" + id).item
        }
        function lit(rows) {
            return rows.filter(r => r.selected).map(r => r.objectName)
        }
        // The shown cells of the scroll content, top to bottom.
        function cells(page) {
            const column = part(page, "rows")
            const shown = []
            for (let i = 0; i < column.children.length; ++i)
                if (column.children[i].visible) shown.push(column.children[i])
            return shown.sort((a, b) => a.y - b.y)
        }

        function test_each_group_lights_its_exact_id_data() {
            return [
                { tag: "host", mode: "host", resolution: "inherit", abi: "auto", lit: ["mode_host", "resolution_inherit"], abi_lit: "auto" },
                { tag: "other case", mode: "Host", resolution: "Native", abi: "Auto", lit: [], abi_lit: "" },
                { tag: "empty", mode: "", resolution: "", abi: "", lit: [], abi_lit: "" },
                { tag: "ids of another group", mode: "native", resolution: "auto", abi: "x86_64", lit: [], abi_lit: "" },
                { tag: "renderer and resolution at once", mode: "software-canvas", resolution: "app", abi: "force-arm64-v8a",
                  lit: ["mode_software-canvas", "resolution_app"], abi_lit: "force-arm64-v8a" },
            ]
        }
        function test_each_group_lights_its_exact_id(data) {
            const page = opened({ current_graphics_mode: data.mode, current_render_resolution: data.resolution,
                                  current_abi_preference: data.abi, abi_section_visible: true })
            const rows = mode_ids.map(id => part(page, "mode_" + id)).concat(resolution_ids.map(id => part(page, "resolution_" + id)))
            compare(lit(rows), data.lit)
            compare(abi_ids.filter(id => abi_row(page, id).selected), data.abi_lit ? [data.abi_lit] : [])
            for (const row of rows) {
                compare(part(row, "radio").icon, row.selected ? "check_circle" : "radio_button_unchecked")
                compare(part(row, "radio").colour, Qt.color(row.selected ? "#3ea6ff" : "#565c68"))
                compare(part(row, "title").color, Qt.color(row.selected ? "#f3f5f9" : "#dde1e8"))
            }
        }

        function test_the_inherit_title_names_the_global_policy_data() {
            return [
                { tag: "native", global: "native", title: "Use global (Native window)" },
                { tag: "app", global: "app", title: "Use global (App controlled)" },
                { tag: "empty", global: "", title: "Use global (App controlled)" },
                { tag: "other case", global: "Native", title: "Use global (App controlled)" },
            ]
        }
        function test_the_inherit_title_names_the_global_policy(data) {
            const page = opened({ global_render_resolution: data.global })
            compare(part(part(page, "resolution_inherit"), "title").text, data.title)
            verify(part(page, "resolution_inherit").selected)
        }

        function test_clicks_hand_back_the_ids_by_name() {
            const page = opened({ abi_section_visible: true, x86_64_choice_available: true, arm64_choice_available: true })
            const spy = requests(page)
            for (const id of mode_ids) mouseClick(part(page, "mode_" + id))
            for (const id of resolution_ids) mouseClick(part(page, "resolution_" + id))
            const scroll = part(page, "scroll")
            scroll.contentY = scroll.contentHeight - scroll.height
            for (const id of abi_ids) mouseClick(abi_row(page, id))
            compare(spy.calls.map(a => a[0] + " " + a[1].join(" ")),
                    mode_ids.map(id => "set_graphics_backend  " + id)
                    .concat(resolution_ids.map(id => "set_render_resolution  " + id))
                    .concat(abi_ids.map(id => "set_abi_preference  " + id)))
            // The page moves nothing itself.
            compare(page.current_graphics_mode, "auto")
            compare(page.current_render_resolution, "inherit")
        }

        function test_the_abi_section_is_one_group_on_the_flag() {
            const page = opened({})
            let shown = cells(page)
            compare(shown[shown.length - 1].text, "Restart the app after changing the resolution.")
            for (const name of ["abi_rule", "abi_header", "abi_auto", "abi_force-x86_64", "abi_force-arm64-v8a", "abi_note"])
                verify(!part(page, name).active, name)
            page.abi_section_visible = true
            tryVerify(() => part(page, "abi_note").y > part(page, "resolution_note").y)
            shown = cells(page)
            const tail = shown.slice(shown.length - 6).map(c => c.objectName)
            compare(tail, ["abi_rule", "abi_header", "abi_auto", "abi_force-x86_64", "abi_force-arm64-v8a", "abi_note"])
            compare(part(page, "abi_note").item.text, "Restart the app after changing the ABI.")
            verify(part(page, "scroll").contentHeight > part(page, "scroll").height)
            page.abi_section_visible = false
            compare(cells(page).length, shown.length - 6)
        }

        function test_unavailable_forcing_rows_dim_and_send_nothing() {
            const page = opened({ abi_section_visible: true, current_abi_preference: "force-x86_64", arm64_choice_available: true })
            const spy = requests(page)
            const scroll = part(page, "scroll")
            scroll.contentY = scroll.contentHeight - scroll.height
            const x86 = abi_row(page, "force-x86_64")
            compare(x86.opacity, 0.4)
            verify(x86.selected)
            compare(part(x86, "radio").icon, "check_circle")
            mouseClick(x86)
            compare(spy.count, 0)
            compare(abi_row(page, "force-arm64-v8a").opacity, 1)
            mouseClick(abi_row(page, "force-arm64-v8a"))
            compare(spy.count, 1)
            compare(spy.calls[0][1], ["", "force-arm64-v8a"])
            // The flags only enable: the selection stays.
            page.arm64_choice_available = false
            page.x86_64_choice_available = true
            verify(x86.selected)
            compare(x86.opacity, 1)
        }

        function test_the_selected_abi_line_data() {
            return [
                { tag: "none", abi: "", mode: "translated", line: "Selected Java-only" },
                { tag: "translated", abi: "arm64-v8a", mode: "translated", line: "Selected arm64-v8a (translated)" },
                { tag: "host", abi: "x86_64", mode: "host", line: "Selected x86_64 (host)" },
                { tag: "no mode", abi: "x86_64", mode: "", line: "Selected x86_64 ()" },
            ]
        }
        function test_the_selected_abi_line(data) {
            const page = opened({ abi_section_visible: true, app_selected_abi: data.abi, app_native_code_mode: data.mode })
            compare(part(part(page, "abi_header").item, "abi_selected").text, data.line)
        }

        function test_rows_grow_with_the_scale_but_not_their_insets_data() {
            return [{ tag: "1", scale: 1 }, { tag: "1.5", scale: 1.5 }, { tag: "2", scale: 2 }]
        }
        function test_rows_grow_with_the_scale_but_not_their_insets(data) {
            Theme.ui_scale = data.scale
            const page = opened({ abi_section_visible: true })
            const auto = part(page, "mode_auto"), host = part(page, "mode_host")
            verify(auto.height >= 64 * data.scale)
            compare(host.height, Math.max(52 * data.scale, host.natural_height))
            compare(abi_row(page, "auto").height, Math.max(52 * data.scale, abi_row(page, "auto").natural_height))
            for (const row of [auto, host]) {
                compare(part(row, "radio").width, 20)
                compare(part(row, "radio").x, row.width - 36)
                compare(part(row, "text_column").x, 16)
                compare(part(row, "text_column").width, row.width - 64)
            }
            // The viewport is as wide as the panel or as the widest one-line text needs, which at
            // twice the scale is the resolution's restart note: the page then scrolls sideways.
            const note = part(page, "resolution_note")
            compare(auto.width, Math.max(440 - 36, note.implicitWidth))
            compare(part(page, "scroll").contentWidth, auto.width + 36)
            compare(note.width, auto.width)
            if (data.scale === 2) verify(note.implicitWidth > 440 - 36)
        }
    }
}
