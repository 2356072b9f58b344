import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kivora.Ui

// The standard text button: a capsule of fixed height per size. Prominent buttons are filled
// (brand colour, a caller's fill, or red when destructive) with white text; quiet ones are glass,
// or a light grey capsule in the light theme, with red text when destructive. Every button
// reacts to hovering, shrinks to 0.95 while pressed, and fades when disabled. A disabled
// prominent button that is not destructive takes the quiet look.
AbstractButton {
    id: button

    property bool isProminent: false
    property bool isDestructive: false
    // "standard", "compact" or "small".
    property string size: "standard"
    property bool fullWidth: false
    // A prominent, non-destructive button's fill in place of the brand colour; transparent for none.
    property color fill: "transparent"
    // The button sits on a dark backdrop whatever the theme.
    property bool forceDarkTokens: false
    // A symbol before the text; none when empty.
    property string systemImage

    readonly property var metrics: ({
            standard: { font: 13, horizontal: 16, vertical: 12, minWidth: 100, height: 44, radius: 22 },
            compact: { font: 12, horizontal: 12, vertical: 4, minWidth: 44, height: 36, radius: 18 },
            small: { font: 11, horizontal: 12, vertical: 4, minWidth: 80, height: 32, radius: 16 }
        })
    readonly property var metric: metrics[size] ?? metrics.standard
    // "prominentDestructive", "prominent", "glass" or "light".
    readonly property string look: isProminent && isDestructive ? "prominentDestructive"
                                 : isProminent && enabled ? "prominent"
                                 : forceDarkTokens || !Theme.isLight ? "glass" : "light"
    readonly property bool isFilled: look === "prominent" || look === "prominentDestructive"
    readonly property bool hasIcon: systemImage.length > 0
    readonly property bool darkFlag: forceDarkTokens || !Theme.isLight
    readonly property color prominentFill: fill.a > 0 ? DesignTokens.darkened(fill, 4.6)
                                         : darkFlag ? DesignTokens.colors.brandBright
                                         : DesignTokens.colors.brandDeep
    readonly property color danger: Theme.paletteColors["danger"]

    implicitWidth: fullWidth ? implicitContentWidth + leftPadding + rightPadding
                             : Math.max(metric.minWidth,
                                        implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: metric.height
    Layout.fillWidth: fullWidth
    leftPadding: metric.horizontal
    rightPadding: metric.horizontal
    topPadding: 0
    bottomPadding: 0
    font.pixelSize: metric.font
    font.weight: Font.Medium
    hoverEnabled: true
    scale: pressed ? 0.95 : 1
    Accessible.name: text

    Behavior on scale {
        NumberAnimation {
            duration: Motion.duration(0.2)
            easing.type: Easing.InOutQuad
        }
    }

    contentItem: Item {
        objectName: "solidButtonLabel"
        implicitWidth: label.implicitWidth + (button.hasIcon ? icon.width + 6 : 0)
        implicitHeight: label.implicitHeight
        opacity: button.look === "prominentDestructive" || button.enabled ? 1 : 0.7

        Row {
            anchors.centerIn: parent
            spacing: 6

            SymbolIcon {
                id: icon

                objectName: "solidButtonIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: button.hasIcon
                symbol: button.systemImage
                size: button.metric.font
                // A quiet destructive button marks its icon with the palette's red.
                color: button.isDestructive && !button.isFilled ? button.danger : label.color
            }
            Text {
                id: label

                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, button.availableWidth
                                                - (button.hasIcon ? icon.width + 6 : 0))
                text: button.text
                font: button.font
                elide: Text.ElideRight
                color: button.isFilled ? "white"
                     : button.isDestructive ? Theme.dangerText
                     : (button.forceDarkTokens ? Theme.forcedDarkAccessibleTextColors
                                               : Theme.accessibleTextColors)["primary"]
            }
        }
    }

    background: Item {
        objectName: "solidButtonBackground"
        implicitHeight: button.metric.height
        // The red capsule fades as a whole; the quiet looks fade their background to half.
        opacity: button.look === "prominentDestructive" ? (button.enabled ? 1 : 0.7)
               : button.look === "prominent" || button.enabled ? 1 : 0.5

        // Prominent: the fill, a white wash while hovered, and on dark themes a rim and a glow.
        SoftShadow {
            anchors.fill: parent
            visible: button.look === "prominent" && button.darkFlag
            color: Qt.rgba(button.prominentFill.r, button.prominentFill.g, button.prominentFill.b, 0.5)
            radius: 8
            offsetY: 4
            cornerRadius: height / 2
        }
        Rectangle {
            objectName: "solidButtonFill"
            anchors.fill: parent
            visible: button.look === "prominent" || button.look === "prominentDestructive"
            radius: height / 2
            color: button.look === "prominentDestructive" ? Theme.destructive : button.prominentFill
            border.width: button.look === "prominent" && button.darkFlag ? 1 : 0
            border.color: Qt.rgba(1, 1, 1, 0.3)
        }
        Rectangle {
            objectName: "solidButtonHover"
            anchors.fill: parent
            visible: button.look === "prominent"
            radius: height / 2
            color: Qt.rgba(1, 1, 1, button.hovered ? 0.08 : 0)

            Behavior on color {
                ColorAnimation {
                    duration: Motion.duration(0.2)
                }
            }
        }

        // Quiet glass.
        LiquidGlassBackground {
            anchors.fill: parent
            visible: button.look === "glass"
            cornerRadius: button.metric.radius
            isInteractive: true
            tintColor: Theme.isLight ? Qt.rgba(0, 0, 0, button.hovered ? 0.06 : 0.04)
                                     : Qt.rgba(1, 1, 1, button.hovered ? 0.08 : 0.05)
        }
        // Quiet light, and the red wash and rim of quiet destructive buttons.
        Rectangle {
            objectName: "solidButtonQuiet"
            anchors.fill: parent
            visible: button.look === "glass" || button.look === "light"
            radius: height / 2
            color: button.look === "light"
                   ? (button.isDestructive
                      ? Qt.rgba(button.danger.r, button.danger.g, button.danger.b,
                                button.hovered ? 0.15 : 0.08)
                      : Qt.rgba(0, 0, 0, button.hovered ? 0.08 : 0.04))
                   : (button.isDestructive
                      ? Qt.rgba(button.danger.r, button.danger.g, button.danger.b,
                                button.hovered ? 0.3 : 0.2)
                      : "transparent")
            border.width: 1
            border.color: button.isDestructive
                          ? Qt.rgba(button.danger.r, button.danger.g, button.danger.b, 0.6)
                          : Theme.isLight || button.look === "light" ? Qt.rgba(0, 0, 0, 0.15)
                                                                      : Qt.rgba(1, 1, 1, 0.2)
        }
    }
}
