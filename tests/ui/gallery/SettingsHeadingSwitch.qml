import QtQuick
import Kivora.Ui

// Gallery page: a heading with its switch.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 12

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Automatic subtitles"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.heading
        }
        SettingsHeadingSwitch {
            anchors.verticalCenter: parent.verticalCenter
            label: "Automatic subtitles"
        }
    }
}
