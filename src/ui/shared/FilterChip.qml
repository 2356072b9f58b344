import QtQuick
import Kivora.Ui

// The small soft-cornered chip of the list filter controls: its children side by side on the
// theme's chip fill. `ink` is for the children.
Rectangle {
    default property alias content: row.data
    readonly property color ink: Theme.isLight ? Qt.rgba(28 / 255, 28 / 255, 30 / 255, 1) : "white"

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 12
    radius: 6
    color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.08) : Qt.rgba(1, 1, 1, 0.15)

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 4
    }
}
