import QtQuick
import QtTest
import Korvo.Launcher

// The sheets' frame over a grey stage, so the scrim and the shadow show in a grab.
Rectangle {
    id: stage
    width: 1280
    height: 800
    color: "#808080"

    Component {
        id: sheet_component
        OptionSheet {
            sheet_width: stage.width
            sheet_height: stage.height
            sheet_title: "Permissions"
            sheet_subtitle: "Racer"
            desktop_hints: [{ glyph: "L", label: "Select", style: "accent" }, { glyph: "Esc", label: "Back", style: "neutral" }]
            gamepad_hints: [{ glyph: "A", label: "Select", style: "accent" }, { glyph: "B", label: "Back", style: "neutral" }]
        }
    }
    Component {
        id: controls_component
        ControlsPage {
            sheet_width: stage.width
            sheet_height: stage.height
        }
    }
    Component {
        id: spy_component
        SignalSpy {}
    }
    // The six sheets of the options view, each in its own frame's terms.
    Component { id: options_list_component; AppSettingsPage { page_width: stage.width; page_height: stage.height } }
    Component { id: storage_component; StoragePage { page_width: stage.width; page_height: stage.height } }
    Component { id: permissions_component; PermissionsPage { sheet_width: stage.width; sheet_height: stage.height } }
    Component { id: identity_component; AppDeviceIdentityPage { sheet_width: stage.width; sheet_height: stage.height } }
    Component { id: graphics_component; GraphicsPage { sheet_width: stage.width; sheet_height: stage.height } }

    LauncherTestCase {
        name: "OptionSheet"
        // The stage's own width again after each test, whether it passed or not.
        function cleanup() {
            Theme.ui_scale = 1
            stage.width = 1280
        }

        function part(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }
        function opened(component, properties) {
            const sheet = createTemporaryObject(component, stage, properties)
            sheet.sheet_open = true
            tryCompare(part(sheet, "panel"), "x", sheet.sheet_width - sheet.panel_width)
            tryCompare(part(sheet, "scrim"), "opacity", 1)
            return sheet
        }
        function panel_rect(sheet) {
            const panel = part(sheet, "panel")
            return Qt.rect(panel.x, panel.y, panel.width, panel.height)
        }

        function test_the_panel_slides_in_against_the_right_edge() {
            const sheet = createTemporaryObject(sheet_component, stage)
            compare(panel_rect(sheet), Qt.rect(1280, 0, 440, 800))
            verify(!sheet.visible)
            sheet.sheet_open = true
            tryCompare(part(sheet, "panel"), "x", 840)
            compare(panel_rect(sheet), Qt.rect(840, 0, 440, 800))
            // A resize keeps the panel against the edge at once.
            sheet.sheet_width = 1000
            compare(part(sheet, "panel").x, 560)
            // A narrow window keeps the scrim's strip beside the panel.
            sheet.sheet_width = 300
            compare(panel_rect(sheet), Qt.rect(48, 0, 252, 800))
            sheet.sheet_open = false
            tryCompare(part(sheet, "panel"), "x", 300)
        }

        function test_the_header_content_and_hints() {
            const sheet = opened(sheet_component, { sheet_title: "A title much longer than the panel can ever show at all, really" })
            const title = part(sheet, "title")
            compare(Qt.rect(title.x, title.y, title.width, title.height).x, 22)
            compare(title.width, 396)
            verify(title.truncated)
            compare(part(sheet, "subtitle").text, "Racer")
            const header = part(sheet, "header")
            compare(header.height, 22 + title.height + 3 + part(sheet, "subtitle").height + 18)
            const content = part(sheet, "content")
            const hints = part(sheet, "hints")
            compare(content.y, header.height + 1)
            compare(content.y + content.height, hints.y)
            compare(hints.y + hints.height, 800)
            compare(hints.start_hints.map(h => h.glyph + " " + h.label), ["A Select", "B Back"])
            sheet.desktop_mode = true
            compare(hints.start_hints.map(h => h.glyph + " " + h.label), ["L Select", "Esc Back"])
        }

        function test_the_scrim_closes_the_panel_does_not() {
            const sheet = opened(sheet_component, {})
            const closes = createTemporaryObject(spy_component, stage, { target: sheet, signalName: "close_requested" })
            mouseClick(stage, 900, 400)
            compare(closes.count, 0)
            mouseClick(stage, 400, 400)
            compare(closes.count, 1)
            sheet.sheet_open = false
            mouseClick(stage, 400, 400)
            compare(closes.count, 1)
        }

        // The shadow is a sprite: it darkens the scrim beside the panel on the software renderer.
        function test_the_shadow_darkens_the_edge_beside_the_panel() {
            const sheet = opened(sheet_component, {})
            tryVerify(() => part(sheet, "sprite").status === Image.Ready)
            const image = grabImage(stage)
            const far = image.pixel(500, 400), near = image.pixel(835, 400), nearer = image.pixel(800, 400)
            verify(near.r < nearer.r && nearer.r < far.r, "" + near + " " + nearer + " " + far)
            // The scrim alone: #06070A at 0.55 over the grey.
            verify(Math.abs(far.r - (0.45 * 128 + 0.55 * 6) / 255) < 0.02, "" + far)
        }

        // At every width down to the window's least (216) each sheet of the options view leaves
        // the same 48 px strip of its scrim at the left edge, where a click closes it as the scrim
        // does; where the window has room the panel keeps its own width.
        function test_every_sheet_leaves_a_strip_of_its_scrim_data() {
            const sheets = [
                { name: "options list", component: options_list_component, own: true, wide: 440 },
                { name: "controls", component: controls_component, desktop: true, wide: 880 },
                { name: "controls, gamepad", component: controls_component, desktop: false, wide: 440 },
                { name: "permissions", component: permissions_component, wide: 440 },
                { name: "device identity", component: identity_component, wide: 440 },
                { name: "graphics", component: graphics_component, wide: 440 },
                { name: "storage", component: storage_component, own: true, wide: 440 },
            ]
            const rows = []
            for (const sheet of sheets)
                for (const width of [216, 420, 704, 1280])
                    rows.push(Object.assign({ tag: sheet.name + " at " + width, width: width,
                                              panel: Math.min(sheet.wide, width - 48) }, sheet))
            return rows
        }
        function test_every_sheet_leaves_a_strip_of_its_scrim(data) {
            stage.width = data.width
            const sheet = createTemporaryObject(data.component, stage, data.own ? {} : { desktop_mode: data.desktop === true })
            if (data.own)
                sheet.open = true
            else
                sheet.sheet_open = true
            const panel = part(sheet, "panel")
            tryCompare(panel, "x", data.width - data.panel)
            compare(panel.width, data.panel)
            tryCompare(part(sheet, "scrim"), "opacity", 1)
            const closes = createTemporaryObject(spy_component, stage,
                                                 { target: sheet, signalName: data.own ? "back" : "close_requested" })
            mouseClick(stage, 47, 400)
            compare(closes.count, 1)
            // The panel takes its own clicks, as before: its header, just inside its edge.
            mouseClick(stage, data.width - data.panel + 5, 10)
            compare(closes.count, 1)
        }

        function test_the_controls_sheet_is_twice_as_wide_on_a_desktop() {
            const sheet = opened(controls_component, { desktop_mode: true })
            compare(panel_rect(sheet), Qt.rect(400, 0, 880, 800))
            compare(part(sheet, "title").text, "Controls")
            sheet.sheet_width = 928
            compare(panel_rect(sheet), Qt.rect(48, 0, 880, 800))
            sheet.sheet_width = 700
            compare(panel_rect(sheet), Qt.rect(48, 0, 652, 800))
            sheet.desktop_mode = false
            compare(panel_rect(sheet), Qt.rect(260, 0, 440, 800))
        }
    }
}
