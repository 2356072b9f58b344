import QtQuick
import Kivora.Ui

// Gallery page: a poster with no image yet; the page never reaches out to TMDB.
Item {
    width: 200
    height: 180

    ModalBackground {
        anchors.fill: parent
    }
    CachedAsyncImage {
        anchors.centerIn: parent
        width: 92
        height: 138
    }
}
