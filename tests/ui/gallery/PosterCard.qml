import QtQuick
import Kivora.Ui

// Gallery page: a card without a poster, one keeping a second title line, and one with a long title.
Item {
    width: 560
    height: 360

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 16

        PosterCard {
            width: 150
            title: "Arrival"
            mediaTypeLabel: "Movie"
            year: "2016"
            reservesSecondTitleLine: true
        }
        PosterCard {
            width: 150
            title: "Severance"
            mediaTypeLabel: "TV Show"
            badgeOverlay: Rectangle {
                width: 24
                height: 24
                radius: 12
                color: Theme.accent
            }
        }
        PosterCard {
            width: 150
            title: "A title far too long to fit on the two lines the card gives it"
            mediaTypeLabel: "Movie"
            reservesSecondTitleLine: true
        }
    }
}
