import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// The single-choice dropdown: a field showing the chosen option and, on click, a floating list of
// every option with the chosen one highlighted. Choosing writes `selection` (even the option
// already chosen), announces it through `chosen` and closes the list.
Item {
    id: picker

    property var selection
    // [{ value, label }], in display order; values are compared with ===.
    property var options: []
    // Shown when no option equals the selection.
    property string placeholder
    // Prefixes the field text as "<title>: ".
    property string title
    // function(value) -> bool: which options are shown faded.
    property var isDimmed: null
    // function(value) -> string: the field text for the selection, in place of its label.
    property var fieldLabel: null
    property string systemImage
    readonly property bool isOpen: panel.isOpen
    readonly property string fieldText: {
        let text = placeholder
        if (fieldLabel) {
            text = fieldLabel(selection)
        } else {
            for (let i = 0; i < options.length; ++i) {
                if (options[i].value === selection) {
                    text = options[i].label
                    break
                }
            }
        }
        return title.length > 0 ? title + ": " + text : text
    }

    signal chosen(var value)

    implicitWidth: field.implicitWidth
    implicitHeight: field.implicitHeight
    Accessible.role: Accessible.ComboBox
    Accessible.name: fieldText

    DropdownField {
        id: field

        anchors.fill: parent
        text: picker.fieldText
        isOpen: picker.isOpen
        systemImage: picker.systemImage
    }
    MouseArea {
        objectName: "optionPickerButton"
        anchors.fill: parent
        // While open the panel takes this click itself and only closes.
        onClicked: panel.openUnder(picker)
    }
    // Opens the list as a click would.
    function open() {
        panel.openUnder(picker)
    }

    Component.onDestruction: panel.dismiss()

    DropdownPanel {
        id: panel

        previewKey: picker.title.length > 0 ? picker.title : picker.fieldText
        onPreviewOpeningDue: picker.open()

        contentItem: Flickable {
            id: list

            implicitWidth: Math.max(180, rows.implicitWidth + 12)
            implicitHeight: Math.min(340, rows.implicitHeight + 12)
            contentWidth: width
            contentHeight: rows.implicitHeight + 12
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Shown only when the list is cut.
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
                visible: list.contentHeight > list.height + 0.5
            }

            Column {
                id: rows

                x: 6
                y: 6
                spacing: 2

                Repeater {
                    model: picker.options

                    OptionRow {
                        required property var modelData

                        width: Math.max(implicitWidth, list.width - 12)
                        label: modelData.label
                        isSelected: modelData.value === picker.selection
                        isDimmed: picker.isDimmed ? picker.isDimmed(modelData.value) : false
                        onActivated: {
                            picker.selection = modelData.value
                            picker.chosen(modelData.value)
                            panel.dismiss()
                        }
                    }
                }
            }
        }
    }
}
