import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// A card: 16 of padding around its content on the theme's surface, rounded and ringed with a
// 1-wide border in the theme's border colour.
Pane {
    id: card

    property real cornerRadius: DesignSystem.cornerRadius.r12

    padding: DesignSystem.padding.p16
    background: Rectangle {
        color: Theme.surface
        radius: card.cornerRadius
        border.width: DesignSystem.borderWidth.thin
        border.color: Theme.border
    }
}
