import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "Kivora"
    width: 1100
    height: 720
    minimumWidth: 800
    minimumHeight: 500
    visible: true

    // Closing the window leaves Kivora running in the tray; this is how it ends from the window.
    Shortcut {
        // Spelled out: the desktop theme may bind no key to the standard Quit.
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }
}
