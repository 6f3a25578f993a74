import QtQuick
import QtTest
import Korvo.Launcher

// The rail draws its own fill, so a grab reads its colours directly.
Item {
    id: stage
    width: 300
    height: 900

    Component {
        id: rail_component
        NavRail { width: 288; height: 860 }
    }
    Component {
        id: item_component
        NavRailItem {}
    }

    LauncherTestCase {
        id: test
        name: "NavRail"

        readonly property var page_entries: ["apps", "app_stores", "extensions", "settings"]

        function rail(properties) {
            const made = createTemporaryObject(rail_component, stage, properties)
            waitForPolish(made)
            return made
        }
        function waitForPolish(made) {
            waitForItemPolished(findChild(made, "column"))
            waitForItemPolished(findChild(made, "pages"))
        }
        // An entry by name; the diagnostic ones are the parts of their places.
        function entry(made, name) {
            const found = findChild(made, name)
            return found !== null && found.item !== undefined ? found.item : found
        }
        function rect_of(made, item) {
            const at = item.mapToItem(made, 0, 0)
            return Qt.rect(at.x, at.y, item.width, item.height)
        }
        function mark_of(item) {
            return findChild(item, "mark").item
        }

        function test_the_column_from_the_brand_to_quit() {
            const made = rail({})
            compare(rect_of(made, findChild(made, "brand")), Qt.rect(16, 22, 256, 34))
            for (let i = 0; i < 4; ++i)
                compare(rect_of(made, entry(made, page_entries[i])), Qt.rect(16, 78 + 52 * i, 256, 46), page_entries[i])
            // The last entries keep to the bottom; the flexible gap takes the rest.
            compare(rect_of(made, entry(made, "quit")), Qt.rect(16, 860 - 22 - 46, 256, 46))
            compare(rect_of(made, findChild(made, "separator")), Qt.rect(16, 860 - 22 - 46 - 6 - 1, 256, 1))
            compare(rect_of(made, entry(made, "report_problem")), Qt.rect(16, 860 - 22 - 46 - 7 - 46, 256, 46))
            compare(findChild(made, "NavCopyBundlePath").item, null)

            // The diagnostic entries stand right above "Report a problem", which does not move.
            made.show_diagnostic_actions = true
            waitForPolish(made)
            compare(rect_of(made, entry(made, "NavCreateArchive")), Qt.rect(16, 739 - 46, 256, 46))
            compare(rect_of(made, entry(made, "NavCopyBundlePath")), Qt.rect(16, 739 - 92, 256, 46))
            compare(rect_of(made, entry(made, "report_problem")).y, 739)
            compare([entry(made, "NavCopyBundlePath").label, entry(made, "NavCreateArchive").label],
                    ["Copy bundle path", "Create diagnostic archive"])
            compare([entry(made, "NavCopyBundlePath").icon, entry(made, "NavCreateArchive").icon], ["content_copy", "storage"])
            made.show_diagnostic_actions = false
            compare(findChild(made, "NavCreateArchive").item, null)

            // Too short for its fixed cells: the gap is gone and nothing scrolls.
            made.height = 300
            waitForPolish(made)
            compare(rect_of(made, entry(made, "report_problem")).y, 280)
            compare(entry(made, "quit").height, 46)
        }

        // Which entry carries the 2 px accent border, read on the screen at its left edge.
        function test_the_focus_border_follows_the_index_data() {
            return [
                { tag: "Apps", diagnostics: false, index: 0, focused: "apps" },
                { tag: "Settings", diagnostics: false, index: 3, focused: "settings" },
                { tag: "4 is Report a problem", diagnostics: false, index: 4, focused: "report_problem" },
                { tag: "5 is Quit", diagnostics: false, index: 5, focused: "quit" },
                { tag: "6 without the diagnostic entries", diagnostics: false, index: 6, focused: "" },
                { tag: "4 is Copy bundle path", diagnostics: true, index: 4, focused: "NavCopyBundlePath" },
                { tag: "5 is Create diagnostic archive", diagnostics: true, index: 5, focused: "NavCreateArchive" },
                { tag: "6 is Report a problem", diagnostics: true, index: 6, focused: "report_problem" },
                { tag: "7 is Quit", diagnostics: true, index: 7, focused: "quit" },
                { tag: "-1", diagnostics: true, index: -1, focused: "" },
                { tag: "8", diagnostics: true, index: 8, focused: "" },
            ]
        }
        function test_the_focus_border_follows_the_index(data) {
            // No page selected, so every page entry rests on the rail's own fill.
            const made = rail({ show_diagnostic_actions: data.diagnostics, focus_index: data.index, apps_selected: false })
            const names = page_entries.concat(["report_problem", "quit"])
                .concat(data.diagnostics ? ["NavCopyBundlePath", "NavCreateArchive"] : [])
            const image = grabImage(made)
            for (const name of names) {
                const item = entry(made, name)
                const edge = rect_of(made, item)
                const pixel = image.pixel(edge.x, edge.y + edge.height / 2)
                if (name === data.focused) {
                    compare([item.border.width, pixel], [2, "#3ea6ff"], name)
                    compare(image.pixel(edge.x + 1, edge.y + edge.height / 2), "#3ea6ff", name)
                } else if (name === "quit") {
                    // Quit keeps its resting 1 px border.
                    compare([item.border.width, pixel], [1, "#2c313a"], name)
                    compare(image.pixel(edge.x + 1, edge.y + edge.height / 2), "#1f2228", name)
                } else {
                    compare([item.border.width, pixel], [0, "#181b21"], name)
                }
            }
        }

        function test_the_page_marks_follow_the_selection_data() {
            return [
                { tag: "Apps", flags: [true, false, false, false] },
                { tag: "none", flags: [false, false, false, false] },
                { tag: "two", flags: [false, true, false, true] },
            ]
        }
        function test_the_page_marks_follow_the_selection(data) {
            const made = rail({ apps_selected: data.flags[0], app_stores_selected: data.flags[1],
                                extensions_selected: data.flags[2], settings_selected: data.flags[3] })
            const image = grabImage(made)
            for (let i = 0; i < 4; ++i) {
                const item = entry(made, page_entries[i])
                const mark = mark_of(item)
                const middle = 78 + 52 * i + 23
                compare(mark !== null, data.flags[i], page_entries[i])
                for (const name of ["report_problem", "quit"])
                    compare(mark_of(entry(made, name)), null)
                const accent = ColourRules.with_alpha("#3ea6ff", 0.13)
                if (data.flags[i]) {
                    // 3 × 24 against the rail's left edge, centred on the entry, its right corners rounded.
                    compare(rect_of(made, mark), Qt.rect(0, middle - 12, 3, 24))
                    for (const x of [0, 1, 2])
                        compare(image.pixel(x, middle), "#3ea6ff")
                    compare(image.pixel(3, middle), "#181b21")
                    // A radius as wide as the bar: the corners' outer pixels are mostly the rail.
                    verify(Qt.color(image.pixel(0, middle - 12)).b > 0.85)
                    verify(Qt.color(image.pixel(2, middle - 12)).b < 0.5)
                    verify(Qt.color(image.pixel(2, middle + 11)).b < 0.5)
                    compare([item.color, findChild(item, "label").color, findChild(item, "icon").colour],
                            [accent, Qt.color("#7cc2ff"), Qt.color("#7cc2ff")])
                } else {
                    compare(image.pixel(1, middle), "#181b21")
                    compare([item.color, findChild(item, "label").color, findChild(item, "icon").colour],
                            [Qt.color("transparent"), Qt.color("#9aa0ad"), Qt.color("#9aa0ad")])
                }
            }
            compare(findChild(entry(made, "quit"), "icon").colour, Qt.color("#e0726d"))
            compare(findChild(entry(made, "quit"), "label").color, Qt.color("#9aa0ad"))
            compare(entry(made, "quit").color, Qt.color("#1f2228"))
        }

        function test_entries_texts_and_icons() {
            const made = rail({})
            const expected = [["apps", "Apps", "grid_view"], ["app_stores", "App Stores", "storefront"],
                              ["extensions", "Extensions", "extension"], ["settings", "Settings", "settings"],
                              ["report_problem", "Report a problem", "bug_report"], ["quit", "Quit", "power_settings_new"]]
            for (const [name, label, icon] of expected) {
                const item = entry(made, name)
                const text = findChild(item, "label")
                compare([text.text, findChild(item, "icon").icon], [label, icon])
                compare([text.x, text.width, text.height], [49, 256 - 63, 46])
                compare([text.font.family, text.font.weight], ["Korvo Manrope", 800])
                fuzzyCompare(drawn_text_size(text), 14.5, 1e-6)
                compare(findChild(item, "icon").size, 22)
            }
            const brand = findChild(made, "brand")
            const logo = findChild(brand, "logo"), word = findChild(brand, "word")
            compare([logo.x, logo.y, logo.width, logo.height, logo.compact], [0, 0, 34, 34, true])
            compare([word.text, word.x, word.width, word.height], ["Korvo", 44, 256 - 44, 34])
            compare([word.font.weight, word.color], [800, Qt.color("#e7eaf0")])
            fuzzyCompare(drawn_text_size(word), 16, 1e-6)
            // The rail's right border, drawn over its fill.
            const image = grabImage(made)
            compare(image.pixel(287, 400), "#21242c")
            compare(image.pixel(286, 400), "#181b21")
        }

        // Each click raises its entry's signal once, and the rail changes nothing of its own.
        function test_a_click_raises_its_entrys_signal_once() {
            const made = rail({ show_diagnostic_actions: true })
            const signals = { apps: "apps_clicked", app_stores: "app_stores_clicked", extensions: "extensions_clicked",
                              settings: "settings_clicked", NavCopyBundlePath: "copy_bundle_path_clicked",
                              NavCreateArchive: "create_archive_clicked", report_problem: "report_problem_clicked",
                              quit: "quit_clicked" }
            const spies = {}
            for (const name in signals)
                spies[name] = createTemporaryObject(spy_component, test, { target: made, signalName: signals[name] })
            for (const name in signals) {
                const item = entry(made, name)
                mouseClick(item)
                mouseClick(item)
                for (const other in signals)
                    compare(spies[other].count, other === name ? 2 : 0, name + " → " + other)
                spies[name].clear()
            }
            compare(made.apps_selected, true)
            compare(made.focus_index, -1)
        }

        // The background fades with the pointer; a selected page keeps its own.
        function test_hover_fades_the_background() {
            const made = rail({})
            const stores = entry(made, "app_stores"), apps = entry(made, "apps"), quit = entry(made, "quit")
            mouseMove(stores)
            tryCompare(stores, "color", ColourRules.with_alpha("#e7eaf0", 0.07))
            // The selected entry never changes: not while the pointer's entry fades out beside it.
            const selected_changes = createTemporaryObject(spy_component, test, { target: apps, signalName: "colorChanged" })
            mouseMove(apps)
            tryCompare(stores, "color", Qt.color("transparent"))
            compare(selected_changes.count, 0)
            compare(apps.color, ColourRules.with_alpha("#3ea6ff", 0.13))
            // The fade passes through colours between its ends. Each value it takes is seen; a
            // frame stalled past the whole fade would skip them, so it is tried a few times.
            const lit = ColourRules.with_alpha("#e7eaf0", 0.10), rest = Qt.color("#1f2228")
            let between = false
            for (let attempt = 0; attempt < 5 && !between; ++attempt) {
                mouseMove(quit)
                tryCompare(quit, "color", lit)
                const seen = []
                // As texts: a colour read from a property follows the property.
                const note = () => seen.push(String(quit.color))
                quit.colorChanged.connect(note)
                mouseMove(stores)
                tryCompare(quit, "color", rest)
                quit.colorChanged.disconnect(note)
                between = seen.some(c => !Qt.colorEqual(c, lit) && !Qt.colorEqual(c, rest))
            }
            verify(between, "the quit entry's background fades")
        }

        function test_a_long_label_is_elided_and_the_height_stays() {
            const item = createTemporaryObject(item_component, stage,
                                               { width: 140, label: "Create diagnostic archive", icon: "storage" })
            const text = findChild(item, "label")
            compare(text.width, 140 - 63)
            verify(text.truncated)
            compare(item.height, 46)
        }

        function test_the_ui_scale_grows_rows_and_labels() {
            Theme.ui_scale = 2
            const made = rail({})
            // The 32 px word is taller than the logo: the brand's row grows with it.
            const brand = findChild(made, "brand")
            compare(brand.height, findChild(brand, "word").implicitHeight)
            verify(brand.height > 34)
            const top = 22 + brand.height + 22
            compare(rect_of(made, entry(made, "app_stores")), Qt.rect(16, top + 92 + 6, 256, 92))
            fuzzyCompare(drawn_text_size(findChild(entry(made, "apps"), "label")), 29, 1e-6)
            compare(findChild(entry(made, "apps"), "icon").size, 22)
            compare(rect_of(made, mark_of(entry(made, "apps"))), Qt.rect(0, top + 46 - 12, 3, 24))
        }
    }

    Component {
        id: spy_component
        SignalSpy {}
    }
}
