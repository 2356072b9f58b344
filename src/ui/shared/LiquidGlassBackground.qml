import QtQuick
import Kivora.Ui

// The background of quiet buttons: glass on the purple and dark themes, a plain white card with a
// grey outline and a soft shadow on the light theme (which ignores the tint). The glass is a
// translucent fill with a hairline rim: this desktop has no glass material to sample.
Item {
    id: background

    property real cornerRadius: 8
    // A tint laid over the glass at 0.3; transparent for none.
    property color tintColor: "transparent"
    // Callers mark interactive surfaces; the drawing does not change with it.
    property bool isInteractive: false

    readonly property bool hasTint: tintColor.a > 0

    SoftShadow {
        anchors.fill: parent
        visible: Theme.isLight
        color: Qt.rgba(0, 0, 0, 0.08)
        radius: 3
        offsetY: 1
        cornerRadius: background.cornerRadius
    }
    Rectangle {
        anchors.fill: parent
        radius: background.cornerRadius
        color: Theme.isLight ? "white" : Qt.rgba(1, 1, 1, 0.1)
        border.width: 1
        border.color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.15) : Qt.rgba(1, 1, 1, 0.15)
    }
    Rectangle {
        anchors.fill: parent
        visible: !Theme.isLight && background.hasTint
        radius: background.cornerRadius
        // The tint's own opacity is replaced, not multiplied.
        color: Qt.rgba(background.tintColor.r, background.tintColor.g, background.tintColor.b, 0.3)
    }
}
