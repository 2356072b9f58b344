#include "ui/shared/DropdownPanelController.h"

#include "platform/AppEnvironment.h"
#include "platform/Clock.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace kivora::ui {

namespace {

platform::Clock *previewClock = nullptr;

} // namespace

DropdownPanelController::DropdownPanelController(QObject *parent)
    : QObject(parent)
{ }

DropdownPanelController::~DropdownPanelController()
{
    m_previewWait.cancel();
    if (m_window)
        m_window->removeEventFilter(this);
}

QSizeF DropdownPanelController::panelSize(QSizeF content, qreal anchorWidth, qreal heightLimit,
                                          QRectF area)
{
    return {std::max(content.width(), anchorWidth),
            std::min({content.height(), heightLimit, area.height() - 2 * gap})};
}

QRectF DropdownPanelController::placement(QRectF anchor, QSizeF panel, QRectF window, QRectF area)
{
    const qreal w = panel.width();
    const qreal h = panel.height();
    qreal x = anchor.left();
    if (!window.isNull() && x + w > window.right())
        x = anchor.right() - w;

    const qreal below = anchor.bottom() + gap;
    const qreal above = anchor.top() - gap - h;
    qreal y = 0;
    if (below + h <= area.bottom())
        y = below;
    else if (above >= area.top())
        y = above;
    else // Room on neither side: inside the area, even over the anchor; the top edge wins.
        y = std::max(std::min(below, area.bottom() - gap - h), area.top() + gap);

    // A panel wider than the area keeps its right edge inside.
    x = std::min(std::max(x, area.left() + gap), area.right() - w - gap);
    return {x, y, w, h};
}

void DropdownPanelController::open(QQuickItem *anchor, QSizeF contentSize, qreal heightLimit)
{
    if (m_isOpen || !anchor || !anchor->window())
        return;
    m_window = anchor->window();
    m_heightLimit = heightLimit > 0 ? heightLimit : defaultHeightLimit;
    m_anchor = anchor->mapRectToScene(QRectF(0, 0, anchor->width(), anchor->height()));
    const QRectF bounds = area();
    const QSizeF size = panelSize(contentSize, m_anchor.width(), m_heightLimit, bounds);
    m_frame = placement(m_anchor, size, bounds, bounds);
    m_isOpen = true;
    m_window->installEventFilter(this);
    emit frameChanged();
    emit isOpenChanged();
}

void DropdownPanelController::close()
{
    if (!m_isOpen)
        return;
    m_isOpen = false;
    if (m_window)
        m_window->removeEventFilter(this);
    emit isOpenChanged();
    emit closed();
}

void DropdownPanelController::requestHeight(qreal height)
{
    const bool scheduled = m_pendingHeight.has_value();
    m_pendingHeight = height;
    if (!scheduled)
        QMetaObject::invokeMethod(this, &DropdownPanelController::applyPendingHeight,
                                  Qt::QueuedConnection);
}

void DropdownPanelController::applyPendingHeight()
{
    if (!m_pendingHeight)
        return;
    const qreal pending = *m_pendingHeight;
    m_pendingHeight.reset();
    if (!m_isOpen || !m_window)
        return;
    const QRectF bounds = area();
    const qreal target = std::ceil(std::min({m_heightLimit, pending, bounds.height() - 2 * gap}));
    if (std::abs(target - m_frame.height()) < 1)
        return;
    m_frame = placement(m_anchor, QSizeF(m_frame.width(), target), bounds, bounds);
    emit frameChanged();
}

void DropdownPanelController::schedulePreviewOpening(const QString &key)
{
    if (!platform::AppEnvironment::isPreviewMode() || key.isEmpty()
        || qEnvironmentVariable("KIVO_PREVIEW_MENU") != key)
        return;
    [](QPointer<DropdownPanelController> self, platform::CancellationToken token) -> QCoro::Task<> {
        platform::Clock &clock = previewClock ? *previewClock : platform::Clock::system();
        // A cancelled wait still ends here; the controller is gone by then.
        co_await clock.sleep(2s, token);
        if (self && !self->m_isOpen)
            emit self->previewOpeningDue();
    }(this, m_previewWait.token());
}

void DropdownPanelController::setPreviewClock(platform::Clock *clock)
{
    previewClock = clock;
}

// The panel lives inside its window, so the window is all the room it has.
QRectF DropdownPanelController::area() const
{
    return m_window ? QRectF(0, 0, m_window->width(), m_window->height()) : QRectF();
}

bool DropdownPanelController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || !m_isOpen)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        close();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const QPointF position = static_cast<QMouseEvent *>(event)->scenePosition();
        if (m_frame.contains(position))
            return false;
        const bool onAnchor = m_anchor.contains(position);
        close();
        return onAnchor;
    }
    case QEvent::Wheel:
        if (!m_frame.contains(static_cast<QWheelEvent *>(event)->position()))
            close();
        return false;
    case QEvent::Move:
    case QEvent::WindowDeactivate:
    case QEvent::Close:
    case QEvent::Hide:
        close();
        return false;
    default:
        return false;
    }
}

} // namespace kivora::ui
