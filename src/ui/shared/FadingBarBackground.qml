import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// A bar over scrolling content: 16 of padding, and behind it a fade from clear to the secondary
// surface (80 tall) under a hairline at the very top.
Pane {
    padding: DesignSystem.padding.p16
    background: Item {
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 80
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop {
                    position: 1
                    color: Qt.rgba(Theme.secondarySurface.r, Theme.secondarySurface.g,
                                   Theme.secondarySurface.b, Theme.secondarySurface.a * 0.8)
                }
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 0.5
            color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.1)
        }
    }
}
