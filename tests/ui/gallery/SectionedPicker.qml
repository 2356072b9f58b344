import QtQuick
import Kivora.Ui

// Gallery page: a dense sectioned list, open.
Item {
    width: 360
    height: 320

    ModalBackground {
        anchors.fill: parent
    }
    SectionedPicker {
        id: picker

        x: 30
        y: 20
        title: "Show"
        dense: true
        sections: [{ title: "Status", rows: [{ label: "All", isSelected: true },
                    { label: "Missing", note: "3" }] },
            { title: "Type", rows: [{ label: "Films" }, { label: "Series", isDimmed: true }] }]
    }
    readonly property bool galleryReady: picker.isOpen

    Timer {
        running: !picker.isOpen
        interval: 0
        onTriggered: picker.open()
    }
}
