import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// The keyboard shortcuts as a page: one card per category, categories in alphabetical order.
ScrollView {
    id: page

    // [{ keys, action, category }]
    property var shortcuts: KeyboardShortcuts.standard
    property real horizontalInset: 24
    readonly property var sections: KeyboardShortcuts.sections(shortcuts)

    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    Column {
        x: page.horizontalInset
        width: page.availableWidth - 2 * page.horizontalInset
        spacing: 20

        Repeater {
            model: page.sections

            Column {
                id: section

                required property var modelData

                width: parent.width
                spacing: 8

                AccessibleText {
                    objectName: "shortcutSection"
                    text: section.modelData.category
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                }
                Rectangle {
                    width: parent.width
                    height: rows.implicitHeight
                    radius: 12
                    color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.0375) : Qt.rgba(1, 1, 1, 0.05)
                    border.width: 1
                    border.color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.075) : Qt.rgba(1, 1, 1, 0.1)

                    Column {
                        id: rows

                        width: parent.width

                        Repeater {
                            model: section.modelData.rows

                            Column {
                                id: entry

                                required property var modelData
                                required property int index

                                width: rows.width

                                Item {
                                    objectName: "shortcutRow"
                                    width: parent.width
                                    height: Math.max(actionText.implicitHeight,
                                                     keyChip.height) + 16
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: entry.modelData.action + ": "
                                                    + entry.modelData.keys

                                    AccessibleText {
                                        id: actionText

                                        x: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width - 24 - keyChip.width - 8
                                        text: entry.modelData.action
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                    }
                                    Rectangle {
                                        id: keyChip

                                        anchors.right: parent.right
                                        anchors.rightMargin: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: keysText.implicitWidth + 16
                                        height: keysText.implicitHeight + 8
                                        radius: 6
                                        color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.075)
                                                             : Qt.rgba(1, 1, 1, 0.1)
                                        border.width: 1
                                        border.color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.15)
                                                                    : Qt.rgba(1, 1, 1, 0.2)

                                        AccessibleText {
                                            id: keysText

                                            anchors.centerIn: parent
                                            text: entry.modelData.keys
                                            textFormat: Text.PlainText
                                            font.family: "monospace"
                                            font.pixelSize: 13
                                        }
                                    }
                                }
                                Rectangle {
                                    objectName: "shortcutDivider"
                                    visible: entry.index < section.modelData.rows.length - 1
                                    x: 12
                                    width: parent.width - 24
                                    height: 1
                                    color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.075)
                                                         : Qt.rgba(1, 1, 1, 0.1)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
