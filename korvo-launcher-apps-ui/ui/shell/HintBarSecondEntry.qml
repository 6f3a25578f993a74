import QtQuick

// One hint of a bar's trailing group: the same entry as the leading group's.
HintBarFirstEntry {}
