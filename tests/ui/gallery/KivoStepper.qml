import QtQuick
import Kivora.Ui

// Gallery page: both sizes and both glyph styles, one at its lower end.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        spacing: 12

        KivoStepper {
            value: "1"
            sizingValues: ["1", "10", "999"]
            canDecrement: false
            decrementLabel: "Fewer"
            incrementLabel: "More"
        }
        KivoStepper {
            value: "Season 3"
            glyphs: "chevrons"
            sizingValues: ["Season 10"]
        }
        KivoStepper {
            value: "5"
            size: "compact"
        }
    }
}
