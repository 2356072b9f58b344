import QtQuick
import Kivora.Ui

// Gallery page: the three text styles, plain and under forced dark tokens.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        spacing: 6

        Repeater {
            model: ["primary", "secondary", "tertiary"]

            AccessibleText {
                required property string modelData
                textStyle: modelData
                text: modelData + " text"
                font.pixelSize: 15
            }
        }
        // Forced dark tokens are for dark backdrops whatever the theme.
        Rectangle {
            width: forced.implicitWidth + 16
            height: forced.implicitHeight + 8
            color: DesignTokens.detailSheetColors.background

            AccessibleText {
                id: forced
                anchors.centerIn: parent
                textStyle: "tertiary"
                forceDarkTokens: true
                text: "tertiary, forced dark"
                font.pixelSize: 15
            }
        }
    }
}
