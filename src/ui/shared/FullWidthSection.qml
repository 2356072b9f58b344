import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// A section that spans its container: 16 of padding on the secondary surface. Give it the full
// width of its parent (anchors or Layout.fillWidth).
Pane {
    padding: DesignSystem.padding.p16
    background: Rectangle {
        color: Theme.secondarySurface
    }
}
