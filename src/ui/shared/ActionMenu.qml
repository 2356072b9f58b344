import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// The button for further actions of rows and headers: a glass disc with an ellipsis that opens a
// short list of commands. Destructive commands get a red symbol and are set apart from the
// others above them by a thin divider.
Item {
    id: menu

    // [{ label, systemImage, role: "normal" or "destructive", perform: function }]
    property var actions: []
    // "row" (28 disc, 12 glyph) or "header" (40 disc, 14 glyph).
    property string size: "row"
    property string accessibilityLabel
    readonly property bool isOpen: panel.isOpen
    readonly property real diameter: size === "header" ? 40 : 28

    implicitWidth: diameter
    implicitHeight: diameter
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: accessibilityLabel


    GlassCircle {
        anchors.fill: parent

        SymbolIcon {
            objectName: "actionMenuGlyph"
            anchors.centerIn: parent
            symbol: "ellipsis"
            size: menu.size === "header" ? 14 : 12
            color: Theme.optionText
        }
    }
    MouseArea {
        id: button

        objectName: "actionMenuButton"
        anchors.fill: parent
        hoverEnabled: true
        ToolTip.text: "More actions"
        ToolTip.visible: containsMouse && !menu.isOpen
        ToolTip.delay: 800
        onClicked: menu.isOpen ? panel.dismiss() : panel.openUnder(menu)
    }
    // Opens the list as a click would.
    function open() {
        panel.openUnder(menu)
    }

    Component.onDestruction: panel.dismiss()

    DropdownPanel {
        id: panel

        previewKey: menu.accessibilityLabel
        onPreviewOpeningDue: menu.open()

        contentItem: Item {
            id: list

            implicitWidth: Math.max(200, entries.implicitWidth + 12)
            implicitHeight: entries.implicitHeight + 12

            Column {
                id: entries

                x: 6
                y: 6
                spacing: 2

                Repeater {
                    model: menu.actions

                    Column {
                        id: entry

                        required property var modelData
                        required property int index
                        readonly property bool destructive: modelData.role === "destructive"

                        Item {
                            objectName: "destructiveDivider"
                            visible: entry.index > 0 && entry.destructive
                                     && menu.actions[entry.index - 1].role !== "destructive"
                            width: list.width - 12
                            height: 9

                            Rectangle {
                                x: 6
                                y: 4
                                width: parent.width - 12
                                height: 1
                                color: Theme.menuDivider
                            }
                        }
                        OptionRow {
                            objectName: "actionRow"
                            width: Math.max(implicitWidth, list.width - 12)
                            label: entry.modelData.label
                            systemImage: entry.modelData.systemImage ?? ""
                            isDestructive: entry.destructive
                            // The menu is gone before the command runs.
                            onActivated: {
                                panel.dismiss()
                                if (entry.modelData.perform)
                                    entry.modelData.perform()
                            }
                        }
                    }
                }
            }
        }
    }
}
