import QtQuick
import QtQuick.Controls.Basic
import Kivora.Ui

// One film or series in a grid or row: the 2:3 poster on top, and under it the title, a
// media-type line (icon, type, year) and whatever the caller adds. Callers may lay their own
// items over three corners of the poster. With `reservesSecondTitleLine` the information area
// always keeps the height of a two-line title, so the cards of a row line up.
Item {
    id: card

    property string title
    // "Movie" draws the film icon (compared exactly); anything else the TV icon.
    property string mediaTypeLabel
    // Empty for no year.
    property string year
    // The TMDB poster path ("/abc.jpg"); empty for no poster.
    property string posterPath
    // The TMDB image size the poster is fetched in ("w342").
    property string posterImageWidth: "w342"
    property string noPosterIcon: "film"
    property bool reservesSecondTitleLine: false
    // Over the poster: bottom leading, top trailing and top leading.
    property Component posterOverlay
    property Component badgeOverlay
    property Component topLeadingOverlay
    // Under the media-type line.
    property Component extraInfo

    readonly property string accessibleName: year.length > 0
                                             ? title + ", " + mediaTypeLabel + ", " + year
                                             : title + ", " + mediaTypeLabel

    implicitWidth: 160
    implicitHeight: poster.height + info.height
    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName

    component InfoColumn: Column {
        id: column

        property string titleText
        property string mediaTypeLabel
        property string year
        property Component extraInfo

        spacing: 4

        Text {
            objectName: "posterCardTitle"
            width: column.width
            text: column.titleText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.contrastText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Row {
            spacing: 4
            opacity: 0.7

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: column.mediaTypeLabel === "Movie" ? "film" : "tv"
                size: 10
                color: Theme.contrastText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: column.mediaTypeLabel
                font.pixelSize: 11
                color: Theme.contrastText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: column.year.length > 0
                text: "•"
                color: Theme.contrastText
                Accessible.ignored: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: column.year.length > 0
                text: column.year
                font.pixelSize: 11
                color: Theme.contrastText
            }
        }
        Loader {
            width: column.width
            active: column.extraInfo !== null
            sourceComponent: column.extraInfo
        }
    }

    Rectangle {
        id: cardShape

        anchors.fill: parent
        radius: 16
        color: Theme.isLight ? "white" : Qt.rgba(1, 1, 1, 0.05)
    }
    // The poster is clipped square: rounding its corners would take a shader effect, which the
    // views do without.
    Item {
        id: poster

        width: card.width
        height: Math.round(card.width * 3 / 2)
        clip: true

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.5)
        }
        CachedAsyncImage {
            anchors.fill: parent
            visible: card.posterPath.length > 0
            path: card.posterPath
            imageSize: card.posterImageWidth
            placeholder: Rectangle {
                color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.04) : Qt.rgba(1, 1, 1, 0.05)

                BusyIndicator {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    running: visible
                }
            }
        }
        Rectangle {
            objectName: "noPoster"
            anchors.fill: parent
            visible: card.posterPath.length === 0
            color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.04) : Qt.rgba(1, 1, 1, 0.05)

            Column {
                anchors.centerIn: parent
                spacing: 8

                AccessibleIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: card.noPosterIcon
                    iconStyle: "tertiary"
                    size: 56
                }
                AccessibleText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "No poster available"
                    textStyle: "secondary"
                    font.pixelSize: 11
                }
            }
        }
        Loader {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            sourceComponent: card.posterOverlay
        }
        Loader {
            anchors.right: parent.right
            anchors.top: parent.top
            sourceComponent: card.badgeOverlay
        }
        Loader {
            anchors.left: parent.left
            anchors.top: parent.top
            sourceComponent: card.topLeadingOverlay
        }
    }
    Rectangle {
        id: info

        objectName: "posterCardInfo"
        y: poster.height
        width: card.width
        // A hidden copy with a blank title of one or two lines keeps the area at least that tall.
        height: Math.max(reserved.implicitHeight, shown.implicitHeight) + 24
        color: Theme.raisedSurface

        SoftShadow {
            anchors.fill: parent
            z: -1
            color: Qt.rgba(0, 0, 0, 0.15)
            radius: 4
            offsetY: -2
        }
        InfoColumn {
            id: reserved

            x: 12
            y: 12
            width: parent.width - 24
            visible: false
            titleText: card.reservesSecondTitleLine ? " \n " : " "
            mediaTypeLabel: card.mediaTypeLabel
            year: card.year
            extraInfo: card.extraInfo
        }
        InfoColumn {
            id: shown

            x: 12
            y: 12
            width: parent.width - 24
            titleText: card.title
            mediaTypeLabel: card.mediaTypeLabel
            year: card.year
            extraInfo: card.extraInfo
        }
    }
}
