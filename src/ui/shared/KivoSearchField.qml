import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// The themed one-line search box: a magnifier, the query with its own placeholder, and a clear
// button once something is typed. Return submits; Alt-Return (Option-Return on a Mac keyboard)
// submits the alternative when the owner offers one. Line breaks that arrive in the query, as
// from a paste, become blanks.
Rectangle {
    id: field

    // The query; the owner keeps it in step through onTextChanged.
    property string text
    property string placeholder
    // What assistive tools call the field; the placeholder when empty.
    property string fieldLabel: ""
    // Whether Alt-Return reports `optionSubmitted` instead of `submitted`.
    property bool hasOptionSubmit: false
    // The box's fill; left undefined, the theme's.
    property var fill
    readonly property alias input: input

    signal submitted
    signal optionSubmitted

    implicitWidth: 240
    implicitHeight: 36
    radius: 8
    color: fill !== undefined ? fill : Theme.shade30

    onTextChanged: {
        const flat = ControlRules.flattenedLineBreaks(text)
        if (flat !== text)
            text = flat
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "magnifyingglass"
            size: 20
            color: Theme.searchIconInk
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 20 - parent.spacing
                   - (clear.visible ? clear.width + parent.spacing : 0)
            height: input.implicitHeight

            Text {
                objectName: "search-placeholder"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                visible: field.text.length === 0
                text: field.placeholder
                elide: Text.ElideRight
                font.pixelSize: 15
                color: Theme.mutedText
                Accessible.ignored: true
            }
            TextInput {
                id: input

                objectName: "search-input"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: field.text
                clip: true
                font.pixelSize: 15
                color: Theme.heading
                selectByMouse: true
                Accessible.role: Accessible.EditableText
                Accessible.name: field.fieldLabel.length > 0 ? field.fieldLabel : field.placeholder

                onTextEdited: field.text = text
                Keys.onReturnPressed: event => field.submit(event)
                Keys.onEnterPressed: event => field.submit(event)
            }
        }
        AbstractButton {
            id: clear

            objectName: "search-clear"
            anchors.verticalCenter: parent.verticalCenter
            visible: field.text.length > 0
            padding: 0
            Accessible.name: "Clear search"
            onClicked: field.text = ""

            contentItem: SymbolIcon {
                symbol: "xmark.circle.fill"
                size: 15
                color: Theme.searchIconInk
            }
        }
    }

    function submit(event) {
        if ((event.modifiers & Qt.AltModifier) && hasOptionSubmit)
            optionSubmitted()
        else
            submitted()
    }
}
