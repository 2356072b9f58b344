import QtQuick
import Kivora.Ui

// Gallery page: three symbols floating in a row.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    FloatingCluster {
        anchors.centerIn: parent

        Repeater {
            model: ["plus", "magnifyingglass", "trash"]

            Rectangle {
                required property string modelData
                width: 40
                height: 40
                radius: 20
                color: Theme.raisedSurface

                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: parent.modelData
                    size: 18
                }
            }
        }
    }
}
