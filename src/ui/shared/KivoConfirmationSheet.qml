import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kivora.Ui

// A modal question: a title, a message, an optional fine-print line, and Cancel and a confirm
// button at the bottom right. Escape always cancels and never confirms. Return confirms only a
// primary question: a destructive one must be clicked. Either button closes the sheet, the
// confirm button after `confirmed` has run.
Popup {
    id: sheet

    property string title
    property string message
    // A smaller third line; empty hides it.
    property string detail: ""
    property string confirmTitle
    // "primary" or "destructive".
    property string role: "primary"
    // The confirm button's objectName; empty gives "confirmation-confirm".
    property string confirmIdentifier: ""

    readonly property bool destructive: role === "destructive"

    // The owner's confirm action, run before the sheet starts closing.
    signal confirmed

    function confirm() {
        confirmed()
        close()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    // Escape goes through the Cancel path below; a click beside the sheet leaves it open.
    closePolicy: Popup.NoAutoClose
    width: 440
    padding: 24

    background: ModalBackground {
        frosted: false
    }

    contentItem: Column {
        spacing: 20
        focus: true

        Keys.onEscapePressed: sheet.close()
        Keys.onReturnPressed: event => {
            if (!sheet.destructive)
                sheet.confirm()
        }
        Keys.onEnterPressed: event => {
            if (!sheet.destructive)
                sheet.confirm()
        }

        Column {
            width: parent.width
            spacing: 8

            AccessibleText {
                objectName: "confirmation-title"
                width: parent.width
                text: sheet.title
                textStyle: "primary"
                wrapMode: Text.Wrap
                font.pixelSize: 17
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AccessibleText {
                objectName: "confirmation-message"
                width: parent.width
                text: sheet.message
                textStyle: "secondary"
                wrapMode: Text.Wrap
                font.pixelSize: 13
            }
            AccessibleText {
                objectName: "confirmation-detail"
                width: parent.width
                visible: sheet.detail.length > 0
                text: sheet.detail
                textStyle: "tertiary"
                wrapMode: Text.Wrap
                font.pixelSize: 11
            }
        }
        Item {
            width: parent.width
            implicitHeight: buttons.implicitHeight

            Row {
                id: buttons

                anchors.right: parent.right
                spacing: 12

                ConfirmationButton {
                    objectName: "confirmation-cancel"
                    text: "Cancel"
                    onClicked: sheet.close()
                }
                ConfirmationButton {
                    objectName: sheet.confirmIdentifier.length > 0 ? sheet.confirmIdentifier
                                                                  : "confirmation-confirm"
                    text: sheet.confirmTitle
                    prominent: true
                    destructive: sheet.destructive
                    onClicked: sheet.confirm()
                }
            }
        }
    }
}
