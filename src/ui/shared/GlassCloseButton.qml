import QtQuick
import Kivora.Ui

// A round glass button with a glyph, for dismissing sheets, banners and panels; the whole disc
// takes the click. Sheets use 40 with a 20 glyph, small notices 28 with 12.
GlassCircle {
    id: button

    property string systemName: "xmark"
    property string label
    property real diameter: 40
    property real glyphSize: 20
    property color color: Theme.primaryText

    signal clicked()

    width: diameter
    height: diameter
    Accessible.role: Accessible.Button
    Accessible.name: label

    SymbolIcon {
        anchors.centerIn: parent
        symbol: button.systemName
        size: button.glyphSize
        color: button.color
    }
    MouseArea {
        anchors.fill: parent
        containmentMask: QtObject {
            function contains(point: point): bool {
                const r = button.diameter / 2
                return Math.pow(point.x - r, 2) + Math.pow(point.y - r, 2) <= r * r
            }
        }
        onClicked: button.clicked()
    }
}
