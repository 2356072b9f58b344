import QtQuick
import Kivora.Ui

// A circular glass disc behind its content, which decides the size: give it a square.
Item {
    id: circle

    default property alias content: holder.data

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.isLight ? Qt.rgba(1, 1, 1, 0.7) : Qt.rgba(1, 1, 1, 0.1)
        border.width: 1
        border.color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.15)
    }
    Item {
        id: holder

        anchors.fill: parent
    }
}
