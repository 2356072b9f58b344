import QtQuick
import Kivora.Ui

// Gallery page: tags wrapping in a narrow column, and a note wider than the column that wraps its
// own text on a row of its own.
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
        Text {
            text: "Chips that do not fit move to the next row; this note is wider than the column."
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: Theme.secondaryText
        }
    }
}
