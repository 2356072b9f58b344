import QtQuick
import Kivora.Ui

// Gallery page: each word of the pill, compact and large, and one under forced dark tokens.
Item {
    width: 480
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Grid {
        anchors.centerIn: parent
        columns: 3
        spacing: 12

        StatusPill {
            status: "requested"
            itemId: "item-1"
            searchMarked: true
        }
        StatusPill {
            status: "downloading"
        }
        StatusPill {
            status: "organized"
        }
        StatusPill {
            status: "unmatchable"
        }
        StatusPill {
            status: "failed"
        }
        StatusPill {
            status: "organized"
            forceDarkTokens: true
        }
        StatusPill {
            status: "downloading"
            style: "large"
        }
        StatusPill {
            status: "organized"
            style: "large"
        }
        StatusPill {
            status: "unavailable"
            style: "large"
        }
    }
}
