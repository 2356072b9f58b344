import QtQuick
import Kivora.Ui

// Gallery page: fixed-width segments, and segments sharing the width offered.
Item {
    width: 360
    height: 160

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        spacing: 16

        AnimatedSegmentedPicker {
            segmentWidth: 80
            selection: "week"
            options: [{ value: "day", label: "Day" }, { value: "week", label: "Week" },
                { value: "month", label: "Month" }]
        }
        AnimatedSegmentedPicker {
            width: 300
            height: 28
            selection: "all"
            options: [{ value: "all", label: "All" }, { value: "films", label: "Films" },
                { value: "series", label: "Series" }, { value: "anime", label: "Anime" }]
        }
    }
}
