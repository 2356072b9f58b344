import QtQuick
import Kivora.Ui

// A confirmation asked in place: the question, then Cancel and the confirm button. Side by side
// while the message keeps at least 280 beside the buttons, else the buttons move under it to the
// right; `singleLine` keeps one row and lets the message wrap. Escape cancels; Return never
// confirms. The strip never hides itself: the owner removes it on either signal.
Rectangle {
    id: strip

    property string message
    property string confirmTitle
    property string cancelTitle: "Cancel"
    // "primary" or "destructive".
    property string role: "primary"
    // The confirm button's objectName; empty gives "inline-confirmation-confirm".
    property string confirmIdentifier: ""
    property bool singleLine: false

    signal cancelled
    signal confirmed

    readonly property real messageRoom: width - 32 - buttons.width - 20
    readonly property bool stacked: !singleLine && messageRoom < 280

    implicitWidth: 32 + 280 + 20 + buttons.width
    implicitHeight: 32 + (stacked ? text.implicitHeight + 12 + buttons.height
                                  : Math.max(text.implicitHeight, buttons.height))
    radius: 12
    color: Theme.controlFill
    Accessible.role: Accessible.Grouping

    Shortcut {
        sequence: StandardKey.Cancel
        enabled: strip.visible && strip.enabled
        onActivated: strip.cancelled()
    }

    AccessibleText {
        id: text

        objectName: "inline-confirmation-message"
        x: 16
        y: strip.stacked ? 16 : (strip.height - height) / 2
        width: strip.stacked ? strip.width - 32 : strip.messageRoom
        text: strip.message
        textStyle: "primary"
        wrapMode: Text.Wrap
        font.pixelSize: 13
    }
    Row {
        id: buttons

        x: strip.width - 16 - width
        y: strip.stacked ? text.y + text.height + 12 : (strip.height - height) / 2
        spacing: 12

        ConfirmationButton {
            objectName: "inline-confirmation-cancel"
            text: strip.cancelTitle
            onClicked: strip.cancelled()
        }
        ConfirmationButton {
            objectName: strip.confirmIdentifier.length > 0 ? strip.confirmIdentifier
                                                           : "inline-confirmation-confirm"
            text: strip.confirmTitle
            prominent: true
            destructive: strip.role === "destructive"
            onClicked: strip.confirmed()
        }
    }
}
