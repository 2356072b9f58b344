pragma ComponentBehavior: Bound

import QtQuick
import Kivora.Ui

// A soft shadow under a rounded shape, drawn as a few widening translucent rings: no shader, so
// every renderer, the software one included, draws it the same. Fill the item that casts it and
// put this below it.
Item {
    id: shadow

    property color color: DesignTokens.shadowSubtleColor
    // How far the shadow spreads, like a blur radius.
    property real radius: 8
    property real offsetX: 0
    property real offsetY: 0
    property real cornerRadius: 0

    // One ring per pixel of spread (4 to 12) keeps the steps too fine to see.
    readonly property int layers: Math.max(4, Math.min(12, Math.round(radius)))

    Repeater {
        model: shadow.radius > 0 && shadow.color.a > 0 ? shadow.layers : 0

        Rectangle {
            required property int index
            readonly property real spread: shadow.radius * (index + 1) / (shadow.layers + 1)

            x: shadow.offsetX - spread
            y: shadow.offsetY - spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.cornerRadius + spread
            // The rings stack: each holds a share of the colour, densest at the centre.
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b,
                           shadow.color.a / shadow.layers)
        }
    }
}
