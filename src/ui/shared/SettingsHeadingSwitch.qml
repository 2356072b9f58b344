import QtQuick
import Kivora.Ui

// A bare switch beside a section heading, which names the setting: 40 by 22 and nothing more,
// announced to assistive tools as a switch called `label`.
SwitchTrack {
    property string label

    Accessible.name: label
}
