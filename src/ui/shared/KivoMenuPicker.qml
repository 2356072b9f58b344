import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// The menu variant of the pickers: the themed dropdown field showing the current choice and, on
// click, a menu of the caller's items (MenuItem or Action children). The picker keeps no state:
// each item's own action changes the choice, and the field shows a new choice only when the
// caller passes its label. The field's chevron always points down, as the menu is the only
// thing that opens. The picker is as wide as its label needs.
Item {
    id: picker

    // The chosen value, kept with the picker for the caller; the picker neither reads nor writes it.
    property var selection
    // The text of the closed field: the display name of the current choice.
    property string selectedLabel
    // The menu's items.
    default property alias content: menu.contentData
    readonly property bool isMenuOpen: menu.opened

    implicitWidth: field.implicitWidth
    implicitHeight: field.implicitHeight
    Accessible.role: Accessible.ComboBox
    Accessible.name: selectedLabel

    DropdownField {
        id: field

        anchors.fill: parent
        text: picker.selectedLabel
        isOpen: false
        showsChevron: true
    }
    MouseArea {
        objectName: "menuPickerButton"
        anchors.fill: parent
        onClicked: menu.popup(picker, 0, picker.height)
    }
    Menu {
        id: menu

        objectName: "menuPickerMenu"
    }
}
