import QtQuick

// The touch area of a cover (a scrim, a dialog's backdrop or card, a sheet's panel, an overlay):
// it takes the hover, every button's press and release and the wheel, so nothing under the cover
// sees the pointer. A left click is `tapped`, the cover's own action where it has one; the other
// buttons and the wheel stop here and do nothing.
MouseArea {
    id: touch
    signal tapped()
    hoverEnabled: true
    acceptedButtons: Qt.AllButtons
    onClicked: mouse => { if (mouse.button === Qt.LeftButton) touch.tapped() }
    onWheel: wheel => { wheel.accepted = true }
}
