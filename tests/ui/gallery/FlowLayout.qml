import QtQuick
import Kivora.Ui

// Gallery page: tags wrapping in a narrow column.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    FlowLayout {
        anchors.centerIn: parent
        width: 220
        spacing: 8

        Repeater {
            model: ["Action", "Science Fiction", "4K HDR", "Dolby Vision", "Atmos", "Remux",
                    "Director's Cut"]

            TagLabel {
                required property string modelData
                text: modelData
            }
        }
    }
}
