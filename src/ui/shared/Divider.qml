import QtQuick
import Kivora.Ui

// A one-pixel divider: the plain separator line with the theme's wash over it.
Item {
    implicitWidth: 100
    implicitHeight: 1

    Rectangle {
        anchors.fill: parent
        color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.1) : Qt.rgba(1, 1, 1, 0.1)
    }
    Rectangle {
        anchors.fill: parent
        color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.15) : Qt.rgba(1, 1, 1, 0.2)
    }
}
