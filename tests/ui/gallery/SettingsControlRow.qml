import QtQuick
import Kivora.Ui

// Gallery page: a row with a switch and a row with a long description.
Item {
    width: 420
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        width: 380
        spacing: 8

        SettingsControlRow {
            width: parent.width
            title: "Sort into folders"
            description: "Films and series each get a folder of their own."

            SettingsHeadingSwitch {
                label: "Sort into folders"
                checked: true
            }
        }
        SettingsControlRow {
            width: parent.width
            title: "Minimum free space"
            description: "Downloads pause when the library disk has less room than this left. The "
                         + "check runs before every move."

            KivoStepper {
                value: "20 GB"
                size: "compact"
                sizingValues: ["100 GB"]
            }
        }
    }
}
