import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// An on/off choice drawn as a rounded chip with a check-box symbol; on, it fills with the brand
// colour. A click anywhere on the chip flips it.
AbstractButton {
    id: chip

    readonly property color ink: checked ? DesignTokens.colors.white : Theme.heading
    readonly property int springDuration: Motion.springDuration(0.2, 0.8)

    checkable: true
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    spacing: 8
    font.pixelSize: 13
    font.weight: Font.Medium
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked

    contentItem: Row {
        spacing: chip.spacing

        SymbolIcon {
            objectName: "checkbox-symbol"
            anchors.verticalCenter: parent.verticalCenter
            symbol: chip.checked ? "checkmark.square.fill" : "square"
            size: 13
            color: chip.ink
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font: chip.font
            color: chip.ink
        }
    }
    background: Rectangle {
        radius: 12
        color: chip.checked ? DesignTokens.colors.brandDeep : Theme.chipFillOff
        border.width: 1
        border.color: Theme.chipBorder

        Behavior on color {
            ColorAnimation { duration: chip.springDuration }
        }
    }
}
