import QtQuick
import Kivora.Ui

// Gallery page: a few symbols in the status colours, and an unknown name.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Grid {
        anchors.centerIn: parent
        columns: 5
        spacing: 14

        Repeater {
            model: ["checkmark.circle.fill", "exclamationmark.triangle.fill", "xmark.octagon",
                    "tv", "film", "person.fill", "star.fill", "folder.badge.gearshape",
                    "sparkles", "no.such.symbol"]

            SymbolIcon {
                required property string modelData
                required property int index
                symbol: modelData
                size: 28
                color: [Theme.success, Theme.warning, Theme.danger, Theme.accent,
                        Theme.primaryText][index % 5]
            }
        }
    }
}
