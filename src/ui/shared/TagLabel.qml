import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// A small capsule tag: 12 medium text, dark on light, white on the dark themes.
Label {
    id: tag

    font.pixelSize: 12
    font.weight: Font.Medium
    color: Theme.isLight ? Qt.rgba(28 / 255, 28 / 255, 30 / 255, 1) : "white"
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    background: Rectangle {
        radius: height / 2
        color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.15)
        border.width: 0.5
        border.color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.12) : Qt.rgba(1, 1, 1, 0.2)
    }
}
