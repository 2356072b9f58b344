import QtQuick
import Kivora.Ui

// The look of a toolbar button around any label, without behaviour of its own: 12 to the sides
// and 8 above and below, on a tinted rounded fill. A text label takes `foreground` as its colour.
Rectangle {
    id: chrome

    readonly property color foreground: Theme.heading
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width + 24
    implicitHeight: holder.childrenRect.height + 16
    radius: 6
    color: Theme.toolbarButtonFill

    Item {
        id: holder

        x: 12
        y: 8
        width: parent.width - 24
        height: parent.height - 16
    }
}
