import QtQuick
import Korvo.Launcher

// A dialog's backdrop touch area, a cover: `dismissed` on a left click whose press began once the
// dialog was on the screen, marked by the first frame presented after the area was made. A press
// that began before, aimed at what was there then, must not close a dialog the user never saw.
CoverTouch {
    id: touch
    signal dismissed()
    // The input clock's time when that frame was presented; -1 before it.
    property double shown_at: -1
    property bool press_counts: false

    Connections {
        target: touch.Window.window
        enabled: touch.shown_at < 0
        function onFrameSwapped() { touch.shown_at = LauncherShell.input_time_now() }
    }
    onPressed: press_counts = shown_at >= 0 && LauncherShell.last_press_began_after(shown_at)
    onTapped: if (press_counts) dismissed()
}
