import QtQuick
import Kivora.Ui

// Gallery page: the shortcuts sheet at its own size.
Item {
    width: 480
    height: 600

    KeyboardShortcutsSheet {
        anchors.centerIn: parent
    }
}
