import QtQuick
import Korvo.Launcher

// The rail's header: the logo at the row's top left and the product word beside it.
Item {
    id: brand
    property real logo_size: 34
    property real word_size: 16
    property bool small_logo: false

    implicitHeight: Math.max(logo_size, word.implicitHeight)

    ProductLogo {
        objectName: "logo"
        size: brand.logo_size
        compact: brand.small_logo
        Accessible.role: Accessible.Graphic
    }

    LauncherText {
        id: word
        objectName: "word"
        x: brand.logo_size + 10
        width: Math.max(0, brand.width - x)
        height: brand.height
        text: "Korvo"
        font.family: Theme.ui_font_family
        font.weight: 800
        size: brand.word_size * Theme.ui_scale
        letter_spacing: 0
        color: Theme.icon_color
        verticalAlignment: Text.AlignVCenter
        clip: true
        Accessible.name: "Korvo"
    }
}
