import QtQuick
import Kivora.Ui

// A TMDB image through the image cache: the placeholder while it loads, the image once it
// arrives, and after a failure the placeholder again, now taking a click to try once more.
Item {
    id: root

    // The TMDB path ("/abc.jpg") and size ("w185"); without a path the placeholder stays, and a
    // click does nothing.
    property string path
    property string imageSize: "w500"
    property int fillMode: Image.PreserveAspectCrop
    property Component placeholder: defaultPlaceholder
    // Raised by each retry: a new address makes Qt ask again instead of repeating its failure.
    property int retryToken: 0
    readonly property bool loaded: image.status === Image.Ready && image.implicitWidth > 0
    // The provider answers a failure with an empty image rather than an error, which Qt would
    // log for every missing poster.
    readonly property bool loadFailed: path.length > 0
                                       && (image.status === Image.Error
                                           || (image.status === Image.Ready
                                               && image.implicitWidth === 0))

    onPathChanged: retryToken = 0

    Image {
        id: image

        objectName: "cachedImage"
        anchors.fill: parent
        asynchronous: true
        fillMode: root.fillMode
        visible: root.loaded
        source: root.path.length > 0
                ? "image://tmdb/" + root.imageSize + root.path
                  + (root.retryToken > 0 ? "?retry=" + root.retryToken : "")
                : ""
    }
    Loader {
        anchors.fill: parent
        active: !root.loaded
        sourceComponent: root.placeholder
    }
    MouseArea {
        objectName: "retryArea"
        anchors.fill: parent
        enabled: root.loadFailed
        visible: enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.retryToken += 1
    }

    Component {
        id: defaultPlaceholder

        Rectangle {
            color: Theme.secondarySurface

            SymbolIcon {
                anchors.centerIn: parent
                symbol: root.loadFailed ? "arrow.clockwise" : "film"
                color: Theme.secondaryText
                size: 24
            }
        }
    }
}
