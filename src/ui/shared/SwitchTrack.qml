import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// The bare switch: a 40 by 22 capsule track with a white knob that slides to the trailing end
// when on. A click flips it and reports `toggled`.
AbstractButton {
    id: track

    readonly property int springDuration: Motion.springDuration(0.3, 0.7)

    checkable: true
    implicitWidth: 40
    implicitHeight: 22
    padding: 0
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked

    contentItem: Item {}
    background: Rectangle {
        radius: height / 2
        color: track.checked ? DesignTokens.colors.brandDeep : Theme.switchTrackOff
        border.width: 0.5
        border.color: Theme.switchBorder

        Behavior on color {
            ColorAnimation { duration: track.springDuration }
        }
    }

    SoftShadow {
        x: knob.x
        y: knob.y
        width: knob.width
        height: knob.height
        color: Qt.rgba(0, 0, 0, 0.2)
        radius: 1
        offsetY: 1
        cornerRadius: knob.radius
    }
    Rectangle {
        id: knob

        objectName: "switch-knob"
        x: track.checked ? track.width - width - 2 : 2
        y: 2
        width: 18
        height: 18
        radius: 9
        color: DesignTokens.colors.white

        Behavior on x {
            NumberAnimation {
                duration: track.springDuration
                easing.type: Motion.springEasing(0.7)
                easing.overshoot: Motion.springOvershoot(0.7)
            }
        }
    }
}
