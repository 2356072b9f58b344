import QtQuick
import Kivora.Ui

// Text in the contrast-safe colour of a semantic style: "primary", "secondary" or "tertiary".
// The third level never falls to the low-contrast grey of the plain style.
Text {
    property string textStyle: "primary"
    // Draw as on the dark backdrop of the purple theme, whatever the theme.
    property bool forceDarkTokens: false

    color: (forceDarkTokens ? Theme.forcedDarkAccessibleTextColors
                            : Theme.accessibleTextColors)[textStyle]
}
