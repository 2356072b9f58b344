import QtQuick
import Kivora.Ui

// Gallery page: a destructive question with fine print, open.
Item {
    width: 520
    height: 300

    ModalBackground {
        anchors.fill: parent
    }
    KivoConfirmationSheet {
        id: sheet

        title: "Remove from Watchlist?"
        message: "The title leaves the household's watchlist. Files already in the library stay."
        detail: "Sonarr keeps monitoring the series until you unmonitor it there."
        confirmTitle: "Remove"
        role: "destructive"
        visible: true
    }
}
