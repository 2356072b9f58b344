import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// A dropdown whose list is grouped under bold headings, each entry with its own selection state
// and its own action: one dropdown can mix several independent choices. The picker never changes
// a row itself; the caller rebuilds `sections` after a row's `select` ran.
Item {
    id: picker

    // The field's text.
    property string title
    // [{ title, rows: [{ label, isSelected, isDimmed, note, select }] }]
    property var sections: []
    property string systemImage
    // Transparent for the themed defaults; a fill draws no rim.
    property color fill: "transparent"
    property color ink: "transparent"
    property bool showsChevron: true
    // A more opaque panel.
    property bool dense: false
    readonly property bool isOpen: panel.isOpen

    implicitWidth: field.implicitWidth
    implicitHeight: field.implicitHeight
    Accessible.role: Accessible.ComboBox
    Accessible.name: title

    DropdownField {
        id: field

        anchors.fill: parent
        text: picker.title
        isOpen: picker.isOpen
        showsChevron: picker.showsChevron
        fill: picker.fill
        ink: picker.ink
        systemImage: picker.systemImage
    }
    MouseArea {
        objectName: "sectionedPickerButton"
        anchors.fill: parent
        onClicked: panel.openUnder(picker)
    }
    // Opens the list as a click would.
    function open() {
        panel.openUnder(picker)
    }

    Component.onDestruction: panel.dismiss()

    DropdownPanel {
        id: panel

        previewKey: picker.title
        onPreviewOpeningDue: picker.open()

        tint: picker.dense ? Theme.denseDropdownTint : Theme.dropdownTint
        heightLimit: 440

        contentItem: Flickable {
            id: list

            implicitWidth: Math.max(200, rows.implicitWidth + 12)
            implicitHeight: rows.implicitHeight + 12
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
                    model: picker.sections

                    Column {
                        id: section

                        required property var modelData
                        required property int index

                        spacing: 2

                        Item {
                            objectName: "sectionDivider"
                            visible: section.index > 0
                            width: list.width - 12
                            height: 9

                            Divider {
                                x: 10
                                y: 8
                                width: parent.width - 20
                            }
                        }
                        Text {
                            objectName: "sectionHeading"
                            text: section.modelData.title
                            font.pixelSize: 15
                            font.bold: true
                            color: Theme.optionText
                            leftPadding: 10
                            rightPadding: 10
                            topPadding: section.index === 0 ? 4 : 6
                            bottomPadding: 2
                            Accessible.role: Accessible.Heading
                        }
                        Repeater {
                            model: section.modelData.rows

                            OptionRow {
                                required property var modelData

                                width: Math.max(implicitWidth, list.width - 12)
                                label: modelData.label
                                isSelected: modelData.isSelected === true
                                isDimmed: modelData.isDimmed === true
                                note: modelData.note ?? ""
                                onActivated: {
                                    if (modelData.select)
                                        modelData.select()
                                    panel.dismiss()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
