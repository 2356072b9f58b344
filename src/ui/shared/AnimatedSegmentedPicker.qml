import QtQuick
import Kivora.Ui

// The segmented control: a capsule track with one segment per option and a brand-coloured thumb
// that springs to the chosen one, however the choice changed. A selection that equals no option
// leaves the thumb under the first segment with no segment drawn as chosen.
Item {
    id: picker

    property var selection
    // [{ value, label }], in order; values are compared with ===.
    property var options: []
    // One segment's width; 0 takes the width offered.
    property real segmentWidth: 0

    signal chosen(var value)

    readonly property int selectedIndex: {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === selection)
                return i
        }
        return 0
    }
    readonly property real segment: options.length > 0 ? width / options.length : 0

    implicitWidth: segmentWidth * options.length
    implicitHeight: 32
    Accessible.role: Accessible.PageTabList

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(0, 0, 0, Theme.isLight ? 0.08 : 0.55)
    }
    Rectangle {
        id: thumb

        objectName: "segmentThumb"
        x: picker.selectedIndex * picker.segment
        width: picker.segment
        height: picker.height
        radius: height / 2
        color: DesignTokens.colors.brandDeep

        Behavior on x {
            NumberAnimation {
                duration: Motion.springDuration(0.3, 0.7)
                easing.type: Motion.springEasing(0.7)
                easing.overshoot: Motion.springOvershoot(0.7)
            }
        }
    }
    Row {
        anchors.fill: parent

        Repeater {
            model: picker.options

            Item {
                id: segmentItem

                required property var modelData
                readonly property bool chosen: modelData.value === picker.selection

                width: picker.segment
                height: picker.height
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: chosen

                Text {
                    anchors.centerIn: parent
                    text: segmentItem.modelData.label
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: segmentItem.chosen ? DesignTokens.colors.white
                                              : Theme.isLight ? Qt.rgba(0, 0, 0, 0.6)
                                                              : Qt.rgba(1, 1, 1, 0.6)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        picker.selection = segmentItem.modelData.value
                        picker.chosen(segmentItem.modelData.value)
                    }
                }
            }
        }
    }
}
