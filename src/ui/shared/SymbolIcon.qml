import QtQuick
import Kivora.Ui

// A system symbol by name, drawn from the vendored icon set and tinted in C++.
Image {
    id: icon

    // The symbol name, as the views and stored settings write it ("checkmark.circle.fill").
    property string symbol
    property color color: Theme.primaryText
    property real size: 16

    width: size
    height: size
    sourceSize.width: Math.ceil(size)
    sourceSize.height: Math.ceil(size)
    fillMode: Image.PreserveAspectFit
    // The colour travels in the address; its "#" would start a fragment.
    source: symbol.length > 0 ? "image://symbol/" + symbol + "/" + color.toString().substring(1) : ""
    Accessible.ignored: true
}
