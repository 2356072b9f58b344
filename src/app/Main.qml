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
}
