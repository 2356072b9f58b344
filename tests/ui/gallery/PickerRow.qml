import QtQuick
import Kivora.Ui

// Gallery page: a row with a chosen value and a wrapped description, and one with nothing chosen.
Item {
    width: 420
    height: 200

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 20

        PickerRow {
            width: parent.width
            title: "Category"
            description: "What the report is about; the team reads each category in its own queue."
            selection: "bug"
            options: [{ value: "bug", label: "Bug" }, { value: "idea", label: "Idea" }]
        }
        PickerRow {
            width: parent.width
            title: "Area"
            options: [{ value: "renamer", label: "Renamer" }]
        }
    }
}
