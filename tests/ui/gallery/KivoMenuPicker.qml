import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// Gallery page: a menu picker choosing a media server.
Item {
    width: 360
    height: 120

    ModalBackground {
        anchors.fill: parent
    }
    KivoMenuPicker {
        id: picker

        x: 30
        y: 30
        selection: "plex"
        selectedLabel: "Plex"

        MenuItem {
            text: "Plex"
            onTriggered: picker.selection = "plex"
        }
        MenuItem {
            text: "Jellyfin"
            onTriggered: picker.selection = "jellyfin"
        }
    }
}
