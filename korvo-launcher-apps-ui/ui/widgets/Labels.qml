pragma Singleton
import QtQuick

// How a name the daemon supplies (an app's label, a store's, an extension's or a profile's name,
// a permission's label) is drawn: as one line of plain text, isolated from what is drawn around
// it; and every other text from outside (an error, a status, a path, log lines) the same way,
// line by line. The text itself, which the launcher hands back to the daemon or copies, is never
// changed; only what is drawn is.
QtObject {
    // Explicit direction controls (embeddings, overrides, isolates) would reorder the letters,
    // drawing "kpa.live" as "evil.apk": they are left out. A line break would make a tile name of
    // several lines: each is drawn as a space.
    readonly property var direction_controls: /[\u202A-\u202E\u2066-\u2069]/g
    readonly property var line_breaks: /\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]/g
    // Right-to-left letters and marks: Hebrew, Arabic, Syriac, Thaana, N'Ko and the others up to
    // U+08FF, their presentation forms, and those beyond the BMP.
    readonly property var right_to_left: /[\u0590-\u08FF\u200F\uFB1D-\uFDFF\uFE70-\uFEFF]|[\uD802\uD803\uD83A\uD83B][\uDC00-\uDFFF]/

    // The text as drawn. A name with right-to-left letters is wrapped in first-strong isolation
    // (U+2068 … U+2069), so it keeps its own order without reordering what stands beside it; any
    // other name draws the same with or without it and is left bare.
    function shown(text) {
        const name = text === undefined || text === null ? "" : String(text)
        const line = name.replace(direction_controls, "").replace(line_breaks, " ")
        return right_to_left.test(line) ? "\u2068" + line + "\u2069" : line
    }

    // A text from outside drawn where it may take several lines (a daemon's error, a status, a
    // path, log lines): the same, its line breaks kept and each line isolated on its own.
    readonly property var line_text: /[^\n\r\u000B\u000C\u0085\u2028\u2029]+/g
    function shown_lines(text) {
        const name = text === undefined || text === null ? "" : String(text)
        return name.replace(direction_controls, "").replace(line_text, line => right_to_left.test(line) ? "\u2068" + line + "\u2069" : line)
    }

    // A text from outside drawn in a field whose selection the user copies or pastes (the log
    // lines): its explicit direction controls left out, as above, and nothing added, so what a
    // selection of it offers is what was given, without those controls.
    function bare_lines(text) {
        const name = text === undefined || text === null ? "" : String(text)
        return name.replace(direction_controls, "")
    }
}
