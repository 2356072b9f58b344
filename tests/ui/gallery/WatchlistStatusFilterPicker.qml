import QtQuick
import Kivora.Ui

// Gallery page: the filter naming its active option, and reading "Filter" alone on "All".
Item {
    width: 320
    height: 100

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 12

        WatchlistStatusFilterPicker {
            selection: "missing"
            options: [{ value: "all", label: "All", count: 14 },
                { value: "missing", label: "Missing", count: 3 },
                { value: "done", label: "Done", count: 0 }]
        }
        WatchlistStatusFilterPicker {
            selection: "all"
            options: [{ value: "all", label: "All", count: 14 }]
        }
    }
}
