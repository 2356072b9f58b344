import QtQuick

// Controls that float over content in a row, 12 apart, lifted by a shadow (black 0.3, 12 of
// spread, 4 down) under the capsule they make.
Item {
    id: cluster

    default property alias content: row.data

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    SoftShadow {
        anchors.fill: row
        color: Qt.rgba(0, 0, 0, 0.3)
        radius: 12
        offsetY: 4
        cornerRadius: height / 2
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12
    }
}
