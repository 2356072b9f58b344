import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// A compact decrement, value, increment capsule. The owner formats the value and decides which
// way it may move; the stepper only shows it and reports presses. The value label is as wide as
// the widest of `sizingValues` (and at least the size's minimum), so the buttons stay put while
// the value changes.
Rectangle {
    id: stepper

    // The value as shown, formatted by the owner.
    property string value
    // "regular" or "compact".
    property string size: "regular"
    // Sample values whose widest rendering fixes the label's width.
    property var sizingValues: []
    // "minusPlus" or "chevrons".
    property string glyphs: "minusPlus"
    property string decrementLabel
    property string incrementLabel
    property bool canDecrement: true
    property bool canIncrement: true

    signal decrement
    signal increment

    readonly property var metrics: size === "compact" ? DesignTokens.stepperCompact
                                                      : DesignTokens.stepperRegular
    readonly property real widestSample: {
        let widest = 0
        for (const sample of sizingValues)
            widest = Math.max(widest, Math.ceil(sampleMetrics.advanceWidth(sample)))
        return widest
    }

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    radius: height / 2
    color: Theme.controlFill
    border.width: 0.5
    border.color: Theme.stepperBorder

    // A new value rolls in from below, like a counter going up.
    onValueChanged: rollIn.restart()

    ParallelAnimation {
        id: rollIn

        readonly property int duration: Motion.springDuration(0.2, 0.85)

        NumberAnimation {
            target: roll
            property: "y"
            from: valueText.height / 2
            to: 0
            duration: rollIn.duration
            easing.type: Motion.springEasing(0.85)
            easing.overshoot: Motion.springOvershoot(0.85)
        }
        NumberAnimation {
            target: valueText
            property: "opacity"
            from: 0
            to: 1
            duration: rollIn.duration
        }
    }

    FontMetrics {
        id: sampleMetrics

        font: valueText.font
    }

    component Glyph: AbstractButton {
        id: glyph

        property string symbol

        implicitWidth: stepper.metrics.buttonWidth
        implicitHeight: stepper.metrics.buttonHeight
        padding: 0
        Accessible.role: Accessible.Button

        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                symbol: glyph.symbol
                size: stepper.metrics.chevronSize
                color: Theme.themeAdaptedPrimaryText
                opacity: glyph.enabled ? 1 : 0.4
            }
        }
    }

    Row {
        id: row

        Glyph {
            objectName: "stepper-decrement"
            symbol: stepper.glyphs === "chevrons" ? "chevron.left" : "minus"
            enabled: stepper.canDecrement
            Accessible.name: stepper.decrementLabel
            onClicked: stepper.decrement()
        }
        Item {
            objectName: "stepper-value"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: Math.max(stepper.metrics.valueMinWidth, stepper.widestSample,
                                    valueText.implicitWidth)
            implicitHeight: valueText.implicitHeight

            Text {
                id: valueText

                objectName: "stepper-value-text"
                anchors.centerIn: parent
                text: stepper.value
                font.pixelSize: stepper.metrics.valueFontSize
                color: Theme.primaryText
                transform: Translate {
                    id: roll
                }
            }
        }
        Glyph {
            objectName: "stepper-increment"
            symbol: stepper.glyphs === "chevrons" ? "chevron.right" : "plus"
            enabled: stepper.canIncrement
            Accessible.name: stepper.incrementLabel
            onClicked: stepper.increment()
        }
    }
}
