#pragma once

#include "platform/CancellationToken.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQmlIntegration>

#include <optional>

class QQuickWindow;

namespace kivora::platform {
class Clock;
}

namespace kivora::ui {

// Where a dropdown panel goes and when it closes. The panel opens under the control that opened
// it (its anchor), inside the window, and closes on Escape, a press or a scroll outside it, a
// press on the anchor, a move of the window, the window losing focus or closing. Escape and the
// press on the anchor are swallowed: the click that would toggle the control only closes the
// panel. Other presses still reach what they were aimed at.
//
// Positions are in window coordinates, y growing downwards. Main thread only.
class DropdownPanelController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(QRectF frame READ frame NOTIFY frameChanged)

public:
    static constexpr qreal defaultHeightLimit = 340;
    // Between the anchor and the panel, and between the panel and the window's edges.
    static constexpr qreal gap = 6;

    explicit DropdownPanelController(QObject *parent = nullptr);
    ~DropdownPanelController() override;

    // The panel's size: never narrower than the anchor, never taller than the limit or the area
    // less twice the gap.
    static QSizeF panelSize(QSizeF content, qreal anchorWidth, qreal heightLimit, QRectF area);
    // The panel's frame: left edges aligned (right edges when it would pass the window's right
    // edge), under the anchor when there is room, over it when there is room there, else kept
    // inside the area; the size is never changed.
    static QRectF placement(QRectF anchor, QSizeF panel, QRectF window, QRectF area);

    bool isOpen() const { return m_isOpen; }
    QRectF frame() const { return m_frame; }

    // Opens under `anchor` for content of `contentSize`; a limit of 0 or less means the default.
    // Does nothing while open or when the anchor is in no window.
    Q_INVOKABLE void open(QQuickItem *anchor, QSizeF contentSize, qreal heightLimit = 0);
    // Safe at any time; `closed` follows each closing of an open panel.
    Q_INVOKABLE void close();
    // Content that changed its size asks for a new height. Requests made in one turn of the event
    // loop resize once, to the last one; a change under a point is let go.
    Q_INVOKABLE void requestHeight(qreal height);

    // Called by a control as it appears, with its key. In preview mode, when KIVO_PREVIEW_MENU
    // names that key, `previewOpeningDue` follows two seconds later unless the panel is open by
    // then, so a preview shows the list without anyone clicking.
    Q_INVOKABLE void schedulePreviewOpening(const QString &key);
    // The clock those two seconds are counted on; none for the system clock. Tests only.
    static void setPreviewClock(platform::Clock *clock);

signals:
    void isOpenChanged();
    void frameChanged();
    void closed();
    void previewOpeningDue();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyPendingHeight();
    QRectF area() const;

    QPointer<QQuickWindow> m_window;
    QRectF m_anchor;
    QRectF m_frame;
    qreal m_heightLimit = defaultHeightLimit;
    bool m_isOpen = false;
    std::optional<qreal> m_pendingHeight;
    platform::CancellationSource m_previewWait;
};

} // namespace kivora::ui
