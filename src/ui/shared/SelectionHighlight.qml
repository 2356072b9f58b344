import QtQuick
import Kivora.Ui

// Wraps a selectable tile. Selected, the tile grows to 1.02, gains a 2-wide ring and a brand
// glow, and draws above its neighbours; each change eases over 0.2 s.
Item {
    id: tile

    property bool selected: false
    property real cornerRadius: DesignSystem.cornerRadius.r12
    default property alias content: holder.data

    readonly property int easeDuration: Motion.duration(0.2)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    scale: selected ? 1.02 : 1
    z: selected ? 1 : 0

    Behavior on scale {
        NumberAnimation { duration: tile.easeDuration; easing.type: Easing.InOutQuad }
    }

    SoftShadow {
        anchors.fill: parent
        color: Qt.rgba(glowColor.r, glowColor.g, glowColor.b, 0.5)
        radius: 8
        cornerRadius: tile.cornerRadius
        opacity: tile.selected ? 1 : 0

        readonly property color glowColor: Theme.isLight ? DesignTokens.colors.brandDeep
                                                         : DesignTokens.colors.brandPrimary

        Behavior on opacity {
            NumberAnimation { duration: tile.easeDuration; easing.type: Easing.InOutQuad }
        }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: tile.cornerRadius
        border.width: 2
        border.color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.25) : Qt.rgba(1, 1, 1, 0.4)
        opacity: tile.selected ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: tile.easeDuration; easing.type: Easing.InOutQuad }
        }
    }
}
