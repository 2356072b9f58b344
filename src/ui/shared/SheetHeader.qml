import QtQuick
import Kivora.Ui

// The top bar of a sheet: the title at the leading edge and a glass close button at the trailing
// edge, or the button alone without a title. Escape runs `close` too.
Item {
    id: header

    property string title
    // The close button's accessible name ("Close").
    property string label: "Close"

    signal close()

    implicitWidth: title.length > 0 ? page.implicitWidth : closeButton.width
    implicitHeight: Math.max(40, closeButton.height)

    PageHeader {
        id: page

        anchors.fill: parent
        visible: header.title.length > 0
        title: header.title
    }
    GlassCloseButton {
        id: closeButton

        objectName: "sheetHeaderClose"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: header.label
        onClicked: header.close()
    }
    Shortcut {
        enabled: header.visible
        sequences: [StandardKey.Cancel]
        onActivated: header.close()
    }
}
