import QtQuick
import QtQuick.Shapes
import Kivora.Ui

// The backdrop of modal sheets and settings pages: the theme's window gradient, from the
// bottom-leading to the top-trailing corner, under a frosted veil. Linux has no blur behind a
// window, so the veil is a translucent fill. Fill the sheet with it and put it first.
Item {
    id: backdrop

    // Without the veil: the theme's gradient alone, as confirmation sheets draw it.
    property bool frosted: true

    Shape {
        anchors.fill: parent

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: backdrop.height
                x2: backdrop.width
                y2: 0
                GradientStop { position: 0; color: Theme.backgroundStart }
                GradientStop { position: 1; color: Theme.backgroundEnd }
            }
            PathLine { x: backdrop.width; y: 0 }
            PathLine { x: backdrop.width; y: backdrop.height }
            PathLine { x: 0; y: backdrop.height }
            PathLine { x: 0; y: 0 }
        }
    }
    // The thinnest material, at 0.7: a light frost on the light theme, a dark one otherwise.
    Rectangle {
        anchors.fill: parent
        visible: backdrop.frosted
        color: Theme.isLight ? Qt.rgba(1, 1, 1, 0.35) : Qt.rgba(0, 0, 0, 0.15)
        opacity: 0.7
    }
}
