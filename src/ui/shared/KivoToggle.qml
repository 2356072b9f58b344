import QtQuick
import Kivora.Ui

// An on/off setting: its label takes the free width and the switch sits at the trailing edge,
// its centre on the middle of the capitals of the label's first line. Only the switch reacts to
// clicks. Disabled, the row is drawn at 60 %.
Item {
    id: toggle

    property alias checked: track.checked
    property string text
    // What assistive tools call the switch; the label by default.
    property string accessibleName: text
    property alias font: label.font

    // After the user flipped the switch; `checked` already holds the new value.
    signal toggled

    // The middle of the label's capitals, below its top.
    readonly property real capitalsMiddle: label.baselineOffset - metrics.capHeight / 2
    readonly property real labelTop: 4 + Math.max(0, track.height / 2 - capitalsMiddle)

    implicitWidth: label.implicitWidth + 16 + track.width
    implicitHeight: Math.max(labelTop + label.implicitHeight,
                             labelTop + capitalsMiddle + track.height / 2) + 4
    opacity: enabled ? 1 : 0.6

    FontMetrics {
        id: metrics

        font: label.font
        readonly property real capHeight: tightBoundingRect("H").height
    }
    AccessibleText {
        id: label

        anchors.left: parent.left
        anchors.right: track.left
        anchors.rightMargin: 16
        y: toggle.labelTop
        text: toggle.text
        textStyle: "primary"
        wrapMode: Text.Wrap
        font.pixelSize: 13
        Accessible.ignored: true
    }
    SwitchTrack {
        id: track

        objectName: "toggle-switch"
        anchors.right: parent.right
        y: toggle.labelTop + toggle.capitalsMiddle - height / 2
        Accessible.name: toggle.accessibleName
        onToggled: toggle.toggled()
    }
}
