import QtQuick
import Kivora.Ui

// The frosted backdrop of floating panels (dropdowns): 14-rounded, the menu material with the
// caller's tint at 0.3 over it. Without blur behind the window on Linux the material is a
// near-opaque fill of the theme's raised surface.
Rectangle {
    id: glass

    // The panel's tint; its own opacity is replaced by 0.3.
    property color tint: "transparent"

    radius: 14
    color: Qt.rgba(Theme.raisedSurface.r, Theme.raisedSurface.g, Theme.raisedSurface.b, 0.92)
    border.width: 1
    border.color: Theme.wash12
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: glass.radius
        color: Qt.rgba(glass.tint.r, glass.tint.g, glass.tint.b, glass.tint.a > 0 ? 0.3 : 0)
    }
}
