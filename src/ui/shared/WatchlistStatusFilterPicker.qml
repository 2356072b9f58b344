import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// The "Filter" chip of a request list: a menu of the status options with their counts. The chip
// names the active option in parentheses unless it is the one labelled exactly "All".
FilterChip {
    id: picker

    property var selection
    // [{ value, label, count }], in menu order; values are compared with ===.
    property var options: []

    signal chosen(var value)

    readonly property int activeIndex: {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === selection)
                return i
        }
        return -1
    }
    readonly property string activeLabel: activeIndex >= 0 && options[activeIndex].label !== "All"
                                          ? options[activeIndex].label : ""

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: activeLabel.length > 0 ? qsTr("Filter") + " (" + activeLabel + ")"
                                            : qsTr("Filter")

    SymbolIcon {
        anchors.verticalCenter: parent.verticalCenter
        symbol: "line.3.horizontal.decrease.circle"
        size: 12
        color: picker.ink
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Filter")
        font.pixelSize: 12
        color: picker.ink
    }
    Text {
        objectName: "activeFilter"
        anchors.verticalCenter: parent.verticalCenter
        visible: picker.activeLabel.length > 0
        text: qsTr("(%1)").arg(picker.activeLabel)
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: picker.ink
        opacity: 0.7
    }
    MouseArea {
        parent: picker
        anchors.fill: parent
        onClicked: menu.popup(picker, 0, picker.height)
    }
    Menu {
        id: menu

        parent: picker

        Instantiator {
            model: picker.options
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)

            MenuItem {
                required property var modelData
                required property int index

                objectName: "filterOption"
                // Every count shows, zero included.
                text: modelData.label + " (" + modelData.count + ")"
                onTriggered: {
                    picker.selection = modelData.value
                    picker.chosen(modelData.value)
                }

                SymbolIcon {
                    objectName: "filterCheck"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: index === picker.activeIndex
                    symbol: "checkmark"
                    size: 12
                    color: Theme.optionText
                }
            }
        }
    }
}
