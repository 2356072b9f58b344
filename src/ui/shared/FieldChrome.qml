import QtQuick
import Kivora.Ui

// The box of a dropdown's closed field: 8-rounded, the control fill with a 1-wide rim, both
// stronger while open or hovered. A caller's own fill is drawn as it is, without a rim.
Rectangle {
    property bool isOpen: false
    property bool isHovering: false
    // Transparent for the themed default.
    property color fill: "transparent"

    readonly property bool hasFill: fill.a > 0
    readonly property bool active: isOpen || isHovering

    radius: 8
    color: hasFill ? fill
                   : Qt.rgba(Theme.controlFill.r, Theme.controlFill.g, Theme.controlFill.b,
                             Theme.controlFill.a * (active ? 1 : 0.8))
    border.width: hasFill ? 0 : 1
    border.color: Qt.rgba(Theme.optionText.r, Theme.optionText.g, Theme.optionText.b,
                          active ? 0.55 : 0.3)

    Behavior on color {
        ColorAnimation {
            duration: Motion.duration(0.1)
            easing.type: Easing.OutQuad
        }
    }
}
