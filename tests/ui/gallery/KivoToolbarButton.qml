import QtQuick
import Kivora.Ui

// Gallery page: the chrome around a text label and around a symbol.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 12

        KivoToolbarButton {
            id: textButton

            Text {
                text: "Refresh"
                font.pixelSize: 13
                color: textButton.foreground
            }
        }
        KivoToolbarButton {
            id: symbolButton

            SymbolIcon {
                symbol: "arrow.clockwise"
                size: 14
                color: symbolButton.foreground
            }
        }
    }
}
