import QtQuick
import Kivora.Ui

// Turns its content into a card: a filled rounded rectangle with a hairline border that grows to
// 1.5 (in the highlight colour when one is given) while highlighted. The border is drawn inside
// the card, so highlighting never moves or resizes it. Content is clipped to the card's bounds;
// rounding the clip as well would take a shader, which the views do without.
Item {
    id: card

    property color backgroundColor: Theme.cardBackground
    property color borderColor: Theme.border
    // A colour for the highlighted border; left undefined, the border keeps `borderColor`.
    property var highlightBorderColor
    property bool isHighlighted: false
    property real cornerRadius: DesignSystem.cornerRadius.r12
    readonly property real borderWidth: DesignTokens.borderWidth.hairline
    readonly property real highlightBorderWidth: DesignTokens.borderWidth.medium
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Rectangle {
        anchors.fill: parent
        radius: card.cornerRadius
        color: card.backgroundColor
    }
    Item {
        id: holder

        anchors.fill: parent
        clip: true
    }
    Rectangle {
        objectName: "card-border"
        anchors.fill: parent
        radius: card.cornerRadius
        color: "transparent"
        border.width: card.isHighlighted ? card.highlightBorderWidth : card.borderWidth
        border.color: card.isHighlighted && card.highlightBorderColor !== undefined
                      ? card.highlightBorderColor : card.borderColor
    }
}
