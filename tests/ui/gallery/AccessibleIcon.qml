pragma ComponentBehavior: Bound

import QtQuick
import Kivora.Ui

// Gallery page: every icon style, plain and under forced dark tokens.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        spacing: 12

        Repeater {
            model: [false, true]

            // Forced dark tokens are for dark backdrops whatever the theme.
            Rectangle {
                id: strip

                required property bool modelData

                width: icons.implicitWidth + 16
                height: icons.implicitHeight + 16
                color: modelData ? DesignTokens.detailSheetColors.background : "transparent"

                Row {
                    id: icons
                    anchors.centerIn: parent
                    spacing: 12

                    Repeater {
                        model: ["primary", "secondary", "tertiary", "accent", "success",
                                "warning", "error"]

                        AccessibleIcon {
                            required property string modelData
                            symbol: "exclamationmark.triangle.fill"
                            iconStyle: modelData
                            forceDarkTokens: strip.modelData
                            size: 24
                        }
                    }
                }
            }
        }
    }
}
