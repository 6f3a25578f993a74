import QtQuick
import Korvo.Launcher

// The launcher's one text: plain text (never markup, whatever a name holds), a static text to
// assistive technology, named by its text, at an exact pixel size `size`, half pixels included
// (a 10.5 caption is 10.5, not 11). Qt rounds a font's pixel size to a whole pixel when it loads
// the face, point sizes too, so the text is laid out at the next whole size and drawn scaled down
// by what is left; the renderers rasterise the glyphs at the size they are drawn at, so a scaled
// text is as crisp as a native one. Its own size, implicit and set, is the size the text covers
// on the screen.
// Its alignment is implied unless its user sets one. An empty text left to its implied alignment
// asks the input method for a direction, which crashes Qt 6.4's Wayland client on a compositor
// without a seat: the option sheets, shown there, set every text's alignment.
Item {
    id: box
    property real size: 12
    // The letter spacing on the screen, in pixels.
    property real letter_spacing: 0
    property alias text: label.text
    property alias color: label.color
    property alias font: label.font
    property alias elide: label.elide
    property alias wrapMode: label.wrapMode
    property alias horizontalAlignment: label.horizontalAlignment
    property alias verticalAlignment: label.verticalAlignment
    property alias textFormat: label.textFormat
    property alias maximumLineCount: label.maximumLineCount
    readonly property alias truncated: label.truncated
    readonly property alias lineCount: label.lineCount
    readonly property real text_scale: Theme.pixel_scale(size)
    readonly property real contentWidth: label.contentWidth * text_scale
    readonly property real contentHeight: label.contentHeight * text_scale

    implicitWidth: label.implicitWidth * text_scale
    implicitHeight: label.implicitHeight * text_scale
    // To assistive technology the box is the text, as a Text item is; the text inside is left out.
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        Accessible.ignored: true
        // A hair wider than the box: divided back, the box's width can land a rounding below the
        // text's own and cut its last letter.
        width: box.text_scale === 1 ? box.width : box.width / box.text_scale + 0.001
        height: box.text_scale === 1 ? box.height : box.height / box.text_scale + 0.001
        scale: box.text_scale
        transformOrigin: Item.TopLeft
        textFormat: Text.PlainText
        font.pixelSize: Theme.whole_pixels(box.size)
        font.letterSpacing: box.letter_spacing / box.text_scale
    }
}
