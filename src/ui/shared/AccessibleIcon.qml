import QtQuick
import Kivora.Ui

// A symbol in the contrast-safe colour of an icon style: "primary", "secondary", "tertiary",
// "accent", "success", "warning" or "error".
SymbolIcon {
    property string iconStyle: "primary"
    // Draw as on the dark backdrop of the purple theme, whatever the theme.
    property bool forceDarkTokens: false

    color: (forceDarkTokens ? Theme.forcedDarkAccessibleIconColors
                            : Theme.accessibleIconColors)[iconStyle]
}
