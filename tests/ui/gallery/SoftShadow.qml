import QtQuick
import Kivora.Ui

// Gallery page: the subtle and the strong shadow under two cards.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 40

        Repeater {
            model: [DesignTokens.shadowSubtleColor, DesignTokens.shadowStrongColor]

            Item {
                required property color modelData
                required property int index
                width: 110
                height: 110

                SoftShadow {
                    anchors.fill: parent
                    color: parent.modelData
                    radius: parent.index === 0 ? DesignTokens.shadow.subtleRadius
                                               : DesignTokens.shadow.strongRadius
                    offsetY: parent.index === 0 ? DesignTokens.shadow.subtleY
                                                : DesignTokens.shadow.strongY
                    cornerRadius: 12
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: Theme.raisedSurface
                }
            }
        }
    }
}
