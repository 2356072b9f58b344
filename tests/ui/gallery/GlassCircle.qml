import QtQuick
import Kivora.Ui

// Gallery page: a glass disc behind a symbol.
Item {
    width: 200
    height: 120

    ModalBackground {
        anchors.fill: parent
    }
    GlassCircle {
        anchors.centerIn: parent
        width: 40
        height: 40

        SymbolIcon {
            anchors.centerIn: parent
            symbol: "star.fill"
        }
    }
}
