import QtQuick
import QtQuick.Layouts
import Kivora.Ui

// The title bar of a pushed page: an optional back button (Escape runs it too), a large one-line
// title or a caller's field in its place, an optional subtitle, and trailing controls.
Item {
    id: header

    property string title
    // Shows the back button; `back` follows its click and Escape.
    property bool hasBack: false
    // Shown in place of the title text.
    property Component titleField
    property Component subtitle
    // Controls at the trailing edge.
    default property alias trailing: trailingRow.data

    signal back()
    signal titleDoubleClicked()

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(40, row.implicitHeight)

    RowLayout {
        id: row

        anchors.fill: parent
        spacing: 12

        BackButton {
            objectName: "settings-pane-back"
            visible: header.hasBack
            onClicked: header.back()
        }
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Loader {
                width: parent.width
                active: header.titleField !== null
                visible: active
                sourceComponent: header.titleField
            }
            AccessibleText {
                objectName: "pageHeaderTitle"
                width: parent.width
                visible: header.titleField === null
                text: header.title
                textFormat: Text.PlainText
                font.pixelSize: DesignTokens.pageHeader.titleSize
                font.weight: DesignTokens.pageHeader.titleWeight
                maximumLineCount: 1
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading

                TapHandler {
                    onDoubleTapped: header.titleDoubleClicked()
                }
            }
            Loader {
                width: parent.width
                active: header.subtitle !== null
                visible: active
                sourceComponent: header.subtitle
            }
        }
        Row {
            id: trailingRow

            Layout.alignment: Qt.AlignVCenter
            spacing: 8
        }
    }
    Shortcut {
        enabled: header.hasBack && header.visible
        sequences: [StandardKey.Cancel]
        onActivated: header.back()
    }
}
