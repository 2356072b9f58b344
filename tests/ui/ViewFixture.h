#pragma once

#include "support/SettingsStoreFixture.h"
#include "support/TempFolder.h"
#include "ui/shared/DesignSystemSetup.h"
#include "ui/shared/Motion.h"
#include "ui/shared/Theme.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <algorithm>
#include <memory>

namespace kivora::test {

// Shows a scene of Kivora.Ui components in a real window, with motion reduced, so tests can
// click, hover and type at it. The scene is loaded from a file: popups find the window's overlay
// only when their scene is the window's root.
class ViewFixture
{
public:
    ViewFixture()
        : m_theme(std::make_unique<ui::Theme>(m_settings.start()))
    { }

    // Qt's pixmap cache holds the images of the last scene it drew until the program ends, and
    // then lets them go too late for the leak checker; drawing an empty scene last releases them.
    ~ViewFixture()
    {
        show("Item {}");
        reset();
    }

    ViewFixture(const ViewFixture &) = delete;
    ViewFixture &operator=(const ViewFixture &) = delete;

    KivoSettingsStore &store() { return *m_settings.store; }
    // The TMDB image cache of the scenes shown from now on; the shared one when none is set.
    void setImageCache(TMDB::TMDBImageCache *cache) { m_images = cache; }
    QQuickView *view() const { return m_view.get(); }

    // The scene's root, shown and exposed; null (with the errors logged) when it does not load.
    // `body` is the root object's QML, after the imports.
    QQuickItem *show(const QByteArray &body, QSize size = {400, 400})
    {
        using namespace Qt::Literals::StringLiterals;
        m_view = std::make_unique<QQuickView>();
        // A framed window is moved past its frame after it is shown, and a move closes popups.
        m_view->setFlags(Qt::FramelessWindowHint);
        ui::installDesignSystem(*m_view->engine(), *m_theme, m_images);
        const int motionType = qmlTypeId("Kivora.Ui", 1, 0, "Motion");
        m_view->engine()->singletonInstance<ui::Motion *>(motionType)->setReduced(true);
        const QString file = m_folder.write(
            u"Scene%1.qml"_s.arg(++m_scenes),
            "import QtQuick\nimport QtQuick.Controls.Basic\nimport Kivora.Ui\n" + body);
        m_view->setSource(QUrl::fromLocalFile(file));
        if (m_view->status() != QQuickView::Ready)
            return nullptr;
        m_view->resize(size);
        m_view->show();
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            return nullptr;
        return m_view->rootObject();
    }

    template<typename T = QQuickItem>
    T *find(const QString &objectName) const
    {
        return m_view->rootObject()->findChild<T *>(objectName);
    }

    // The visible items of that name in the window, popups included, top to bottom. Items of
    // popups and scroll views hang in the window's item tree, not under the control that owns
    // them.
    QList<QQuickItem *> visibleItems(const QString &objectName) const
    {
        QList<QQuickItem *> items;
        QList<QQuickItem *> pending {m_view->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            if (!item->isVisible())
                continue;
            if (item->objectName() == objectName)
                items.append(item);
            pending.append(item->childItems());
        }
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return items;
    }

    // The centre of `item` in window coordinates.
    static QPoint centreOf(const QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    void click(const QQuickItem *item)
    {
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(item));
    }

    void reset() { m_view.reset(); }

private:
    SettingsStoreFixture m_settings;
    std::unique_ptr<ui::Theme> m_theme;
    TempFolder m_folder;
    std::unique_ptr<QQuickView> m_view;
    TMDB::TMDBImageCache *m_images = nullptr;
    int m_scenes = 0;
};

} // namespace kivora::test
