import QtQuick
import Kivora.Ui

// Gallery page: filter buttons with and without a badge.
Item {
    width: 320
    height: 100

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 12

        WatchlistFilterButton {
            icon: "person.fill"
            label: "Mine"
            hasBadge: true
            badgeText: "12"
        }
        WatchlistFilterButton {
            icon: "clock"
            label: "Recent"
        }
    }
}
