import QtQuick
import Kivora.Ui

// Gallery page: a good, a fair and a poor score.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 12

        RatingBadge {
            rating: 7.0
        }
        RatingBadge {
            rating: 6.99
        }
        RatingBadge {
            rating: 4.99
        }
        RatingBadge {
            rating: NaN
        }
    }
}
