import QtQuick
import Kivora.Ui

// Where a watchlist title stands, as a coloured capsule: a symbol and a word (Queued, Searching,
// On Its Way, Watchable, Unavailable). It pulses while something is happening, and only while
// its window is active: a background window stops the fade at once.
Item {
    id: pill

    // A stored status value ("downloading").
    property string status: "watchlist"
    // "compact" or "large".
    property string style: "compact"
    // The watchlist item's id; without one the pill never reads as searching.
    property string itemId: ""
    // Whether the searching-state manager marks this item as being searched.
    property bool searchMarked: false
    // Draw in the purple theme's colours whatever the theme.
    property bool forceDarkTokens: false

    readonly property bool large: style === "large"
    readonly property var appearance: ControlRules.statusPill(
        status, itemId.length > 0, searchMarked, forceDarkTokens ? "Purple" : Theme.theme, large)
    readonly property bool shouldPulse: appearance.pulses
    readonly property bool windowActive: Window.active
    // Starts false on each appearance; follows shouldPulse while the window is active.
    property bool isPulsing: false

    // The resting opacity of a pulsing compact pill, where reduced motion leaves it.
    readonly property real pulsedOpacity: isPulsing && !large ? 0.6 : 1
    property real fadeOpacity: 1

    implicitWidth: content.implicitWidth + 2 * (large ? 12 : 8)
    implicitHeight: content.implicitHeight + 2 * (large ? 6 : 4)
    opacity: Motion.reduced ? pulsedOpacity : fadeOpacity

    Accessible.role: Accessible.StaticText
    Accessible.name: "Status: " + appearance.text

    Component.onCompleted: {
        if (shouldPulse)
            isPulsing = true
    }
    onShouldPulseChanged: {
        if (!shouldPulse)
            isPulsing = false
        else if (!isPulsing && windowActive)
            isPulsing = true
    }
    onWindowActiveChanged: {
        if (!windowActive)
            isPulsing = false
        else if (shouldPulse && !isPulsing)
            isPulsing = true
    }

    // The compact pill fades to 0.6 and back, 1.2 s each way, for as long as it pulses.
    SequentialAnimation {
        objectName: "status-pill-fade"
        running: pill.isPulsing && !pill.large && !Motion.reduced
        loops: Animation.Infinite
        onRunningChanged: {
            if (!running)
                pill.fadeOpacity = 1
        }

        NumberAnimation {
            target: pill
            property: "fadeOpacity"
            to: 0.6
            duration: 1200
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: pill
            property: "fadeOpacity"
            to: 1
            duration: 1200
            easing.type: Easing.InOutQuad
        }
    }

    SoftShadow {
        anchors.fill: parent
        color: pill.large ? DesignTokens.shadowStrongColor : "transparent"
        radius: 8
        offsetY: 4
        cornerRadius: height / 2
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: pill.appearance.fill
        border.width: pill.large ? 0.5 : 0
        border.color: Qt.rgba(1, 1, 1, 0.3)
    }
    Row {
        id: content

        anchors.centerIn: parent
        spacing: pill.large ? 6 : 4

        SymbolIcon {
            id: symbol

            objectName: "status-pill-symbol"
            anchors.verticalCenter: parent.verticalCenter
            symbol: pill.appearance.symbol
            size: 11
            color: DesignTokens.colors.onColor

            // The symbol's own pulse, in both styles.
            SequentialAnimation on opacity {
                running: pill.isPulsing && !Motion.reduced
                loops: Animation.Infinite
                onRunningChanged: {
                    if (!running)
                        symbol.opacity = 1
                }

                NumberAnimation { to: 0.35; duration: 600; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 1; duration: 600; easing.type: Easing.InOutQuad }
            }
        }
        Text {
            objectName: "status-pill-text"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.appearance.text
            font.pixelSize: 11
            font.weight: Font.Medium
            color: DesignTokens.colors.onColor
            Accessible.ignored: true
        }
    }
}
