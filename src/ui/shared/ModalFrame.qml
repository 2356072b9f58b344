import QtQuick

// Sizes a sheet's content from a requested width and height within the height its container
// can give (heightLimit). Left unset (NaN), a request takes the content's own size. With a
// minimum height the sheet grows with its content from the minimum up to the limit, and never
// asks for more than the limit even when the minimum is larger. A page that fills a settings
// pane ignores all of it and fills the pane. The content is given the whole frame; a sheet's
// layout places what it holds inside it.
Item {
    id: frame

    property real frameWidth: NaN
    property real frameHeight: NaN
    property real minHeight: NaN
    property real heightLimit: Infinity
    property bool fillsPane: false
    default property Item content

    readonly property real contentHeight: content ? content.implicitHeight : 0

    implicitWidth: {
        if (fillsPane)
            return parent ? parent.width : 0;
        return isNaN(frameWidth) ? (content ? content.implicitWidth : 0) : frameWidth;
    }
    implicitHeight: {
        if (fillsPane)
            return parent ? parent.height : 0;
        if (!isNaN(minHeight))
            return Math.min(Math.max(contentHeight, Math.min(minHeight, heightLimit)), heightLimit);
        return isNaN(frameHeight) ? contentHeight : Math.min(frameHeight, heightLimit);
    }
    width: implicitWidth
    height: implicitHeight

    onContentChanged: {
        if (content)
            content.parent = frame;
    }

    Binding {
        target: frame.content
        property: "width"
        value: frame.width
        when: frame.content !== null
    }
    Binding {
        target: frame.content
        property: "height"
        value: frame.height
        when: frame.content !== null
    }
}
