import QtQuick
import Kivora.Ui

// Gallery page: header and row menus; the row menu open, its destructive commands set apart.
Item {
    width: 360
    height: 260

    ModalBackground {
        anchors.fill: parent
    }
    ActionMenu {
        x: 300
        y: 20
        size: "header"
        accessibilityLabel: "Header actions"
    }
    ActionMenu {
        id: menu

        x: 30
        y: 20
        accessibilityLabel: "Row actions"
        actions: [{ label: "Edit", systemImage: "pencil" }, { label: "Share", systemImage: "square.and.arrow.up" },
            { label: "Remove", systemImage: "trash", role: "destructive" },
            { label: "Delete everywhere", systemImage: "trash", role: "destructive" }]
    }
    readonly property bool galleryReady: menu.isOpen

    Timer {
        running: !menu.isOpen
        interval: 0
        onTriggered: menu.open()
    }
}
