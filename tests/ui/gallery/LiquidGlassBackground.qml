import QtQuick
import Kivora.Ui

// Gallery page: the quiet button background, untinted and tinted.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 16

        LiquidGlassBackground {
            width: 120
            height: 36
            cornerRadius: 18
            isInteractive: true
        }
        LiquidGlassBackground {
            width: 120
            height: 36
            cornerRadius: 18
            tintColor: DesignTokens.colors.brandPrimary
        }
    }
}
