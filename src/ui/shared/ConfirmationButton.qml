import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// The Cancel and confirm buttons of the confirmation sheet and strip: a prominent one in the
// brand colour (red when it destroys something) or a quiet one on the control fill.
Button {
    id: button

    property bool prominent: false
    property bool destructive: false

    font.pixelSize: 13
    font.weight: Font.DemiBold
    leftPadding: 14
    rightPadding: 14
    topPadding: 6
    bottomPadding: 6
    Accessible.name: text

    contentItem: Text {
        text: button.text
        font: button.font
        color: button.prominent ? DesignTokens.colors.white : Theme.primaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 28
        radius: 8
        color: !button.prominent ? Theme.wash15
                                 : button.destructive ? Theme.destructive : Theme.accent
        opacity: button.down ? 0.85 : 1
    }
}
