import QtQuick
import Kivora.Ui

// Gallery page: a selected tile beside an unselected one.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 24

        Repeater {
            model: [true, false]

            SelectionHighlight {
                required property bool modelData
                selected: modelData

                Rectangle {
                    width: 100
                    height: 140
                    radius: 12
                    color: Theme.controlFill
                }
            }
        }
    }
}
