import QtQuick
import Kivora.Ui

// Gallery page: each family, size and state.
Item {
    width: 420
    height: 300

    ModalBackground {
        anchors.fill: parent
    }
    Grid {
        anchors.centerIn: parent
        columns: 3
        spacing: 10

        SolidButton {
            text: "Prominent"
            isProminent: true
        }
        SolidButton {
            text: "Custom fill"
            isProminent: true
            fill: "#fff3a0"
        }
        SolidButton {
            text: "Delete"
            isProminent: true
            isDestructive: true
        }
        SolidButton {
            text: "Quiet"
            size: "compact"
        }
        SolidButton {
            text: "Remove"
            size: "small"
            isDestructive: true
            systemImage: "trash"
        }
        SolidButton {
            text: "Disabled"
            isProminent: true
            enabled: false
        }
        SolidButton {
            text: "Dark backdrop"
            forceDarkTokens: true
        }
        SolidButton {
            text: "Off"
            isProminent: true
            isDestructive: true
            enabled: false
        }
        SolidButton {
            text: "Full"
            fullWidth: true
            width: 120
        }
    }
}
