import QtQuick
import Kivora.Ui

// Gallery page: plain, selected, dimmed, noted and destructive rows.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        width: 240
        spacing: 2

        OptionRow {
            width: parent.width
            label: "Plain"
        }
        OptionRow {
            width: parent.width
            label: "Selected"
            isSelected: true
            note: "12"
        }
        OptionRow {
            width: parent.width
            label: "Dimmed"
            isDimmed: true
        }
        OptionRow {
            width: parent.width
            label: "A long label that stays on its one line"
            note: "note"
        }
        OptionRow {
            width: parent.width
            label: "Delete"
            systemImage: "trash"
            isDestructive: true
        }
    }
}
