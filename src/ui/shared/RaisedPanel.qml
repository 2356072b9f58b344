import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// A panel raised above its surroundings: the control fill, a 1.5-wide border and a shadow in the
// theme's shadow colour (10 of spread, 5 down).
Pane {
    id: panel

    property real cornerRadius: DesignSystem.cornerRadius.r12

    padding: 0
    background: Item {
        SoftShadow {
            anchors.fill: parent
            color: Theme.shadow
            radius: 10
            offsetY: 5
            cornerRadius: panel.cornerRadius
        }
        Rectangle {
            anchors.fill: parent
            color: Theme.controlFill
            radius: panel.cornerRadius
            border.width: DesignTokens.borderWidth.medium
            border.color: Theme.border
        }
    }
}
