import QtQuick
import Kivora.Ui

// Gallery page: a picker with its list open.
Item {
    width: 360
    height: 300

    ModalBackground {
        anchors.fill: parent
    }
    OptionPicker {
        id: picker

        x: 30
        y: 30
        title: "Sort"
        selection: 2
        options: [{ value: 1, label: "Title" }, { value: 2, label: "Date added" },
            { value: 3, label: "Year" }]
        isDimmed: value => value === 3
    }
    readonly property bool galleryReady: picker.isOpen

    Timer {
        running: !picker.isOpen
        interval: 0
        onTriggered: picker.open()
    }
}
