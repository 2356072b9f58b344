import QtQuick
import Kivora.Ui

// A title's TMDB audience score as a percentage beside a traffic-light dot, on a dark capsule.
// A rating that cannot be shown as a score shows no badge at all.
Rectangle {
    id: badge

    // The TMDB vote average, 0...10.
    property real rating: 0

    readonly property var score: ControlRules.ratingScore(rating)
    readonly property bool hasScore: score.percent !== undefined

    visible: hasScore
    implicitWidth: row.implicitWidth + 2 * DesignTokens.capsuleBadge.horizontalPadding
    implicitHeight: row.implicitHeight + 2 * DesignTokens.capsuleBadge.verticalPadding
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.6)

    Accessible.role: Accessible.StaticText
    Accessible.name: hasScore ? "TMDB audience score " + score.percent + " percent" : ""

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 4

        Rectangle {
            objectName: "rating-badge-dot"
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: badge.hasScore ? badge.score.dotColor : "transparent"
        }
        Text {
            objectName: "rating-badge-text"
            text: badge.hasScore ? "TMDB " + badge.score.percent + "%" : ""
            font.pixelSize: 11
            font.bold: true
            color: DesignTokens.colors.white
            Accessible.ignored: true
        }
    }
}
