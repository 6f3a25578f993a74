import QtQuick
import Korvo.Launcher

// The status plate: a 7 px dot with a soft glow in the status colour, then the status word, the
// pair centred. While the app starts or stops the dot pulses with the animation clock (about
// 1.1 s a period, between 0.3 and 1 opacity).
Item {
    id: plate
    property var tile: null
    readonly property bool pulsing: tile ? tile.stopping || tile.starting : false
    readonly property color colour: tile ? tile.status_color : "transparent"
    // Milliseconds of the animation clock while pulsing.
    property real clock
    readonly property real dot_opacity: pulsing ? 0.65 + 0.35 * Math.sin(clock * 0.327 * Math.PI / 180) : 1.0

    width: tile ? tile.width : 0
    height: 16

    NumberAnimation on clock {
        running: plate.pulsing
        from: 0
        to: 360 / 0.327
        duration: 360 / 0.327
        loops: Animation.Infinite
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        height: 16
        spacing: 6

        Item {
            objectName: "dot_cell"
            width: 7
            height: 16
            Item {
                objectName: "dot"
                y: 4.5
                width: 7
                height: 7
                opacity: plate.dot_opacity
                BoxShadow {
                    objectName: "glow"
                    width: 7
                    height: 7
                    radius: 3.5
                    blur: 8
                    colour: plate.colour
                    shadow_alpha: 1
                }
                Rectangle {
                    width: 7
                    height: 7
                    radius: 3.5
                    color: plate.colour
                }
            }
        }

        Conditional {
            objectName: "AppTileStatusBadge"
            height: 16
            condition: Conditions.app_tile_badge_shown(plate)
            // qmllint disable unqualified
            sourceComponent: Component {
                AppTileStatusBadge {
                    tile: plate.tile
                    colour: plate.colour
                }
            }
            // qmllint enable unqualified
        }
    }
}
