#include "support/SettingsStoreFixture.h"
#include "ui/shared/DesignSystemSetup.h"
#include "ui/shared/Motion.h"
#include "ui/shared/Theme.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

// Loads every component of the Kivora.Ui module, each on its own gallery page, in each theme,
// and fails on any QML warning. With KIVORA_UI_GALLERY_DIR set (`make ui-gallery`) it also writes
// <page>-<theme>.png there for a reviewer to look at.

namespace {

QStringList *capturedWarnings = nullptr;
QtMessageHandler previousHandler = nullptr;

// QML reports runtime trouble (a failed binding, a missing property) as warnings through Qt
// logging, not as load errors.
void captureQmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QLatin1String category(context.category ? context.category : "");
    if (capturedWarnings && type != QtDebugMsg && type != QtInfoMsg
        && (category.startsWith("qml"_L1) || category.startsWith("qt.qml"_L1) || category == "js"_L1
            || message.contains(u".qml:"_s)))
        capturedWarnings->append(message);
    previousHandler(type, context, message);
}

QString galleryFolder()
{
    return QStringLiteral(KIVORA_UI_GALLERY_PAGES);
}

} // namespace

class TestGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        previousHandler = qInstallMessageHandler(captureQmlWarnings);
        m_store = &m_settings.start();
        m_theme = std::make_unique<ui::Theme>(*m_store);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(previousHandler);
        // Qt's pixmap cache holds the images of the last page drawn until the program ends and
        // frees them too late for the leak checker; drawing an empty window last releases them.
        QQuickView empty;
        empty.show();
        QVERIFY(QTest::qWaitForWindowExposed(&empty));
    }

    // A component added to the module without a page would go unseen.
    void everyComponentHasAPage()
    {
        QFile qmldir(u":/qt/qml/Kivora/Ui/qmldir"_s);
        QVERIFY(qmldir.open(QIODevice::ReadOnly));
        const QRegularExpression typeLine(u"^(\\w+) \\d+\\.\\d+ (\\w+)\\.qml$"_s);
        int components = 0;
        for (const QString &line : QString::fromUtf8(qmldir.readAll()).split(u'\n')) {
            const QRegularExpressionMatch match = typeLine.match(line.trimmed());
            if (!match.hasMatch())
                continue;
            ++components;
            QVERIFY2(QFile::exists(galleryFolder() + u'/' + match.captured(1) + u".qml"_s),
                     qPrintable(match.captured(1)));
        }
        QVERIFY(components > 0);
    }

    void pageLoadsCleanly_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<AppTheme>("theme");

        const QStringList pages = QDir(galleryFolder()).entryList({u"*.qml"_s}, QDir::Files);
        QVERIFY(!pages.isEmpty());
        const std::pair<AppTheme, const char *> themes[] = {
            {AppTheme::purple, "purple"}, {AppTheme::dark, "dark"}, {AppTheme::light, "light"}};
        for (const QString &page : pages) {
            for (const auto &[theme, name] : themes) {
                const QString row = QString(page).remove(u".qml"_s) + u'-' + QLatin1String(name);
                QTest::newRow(qPrintable(row)) << page << theme;
            }
        }
    }

    void pageLoadsCleanly()
    {
        QFETCH(QString, page);
        QFETCH(AppTheme, theme);
        m_store->setAppTheme(theme);

        QStringList warnings;
        capturedWarnings = &warnings;
        const auto stopCapturing = qScopeGuard([] { capturedWarnings = nullptr; });

        QQuickView view;
        ui::installDesignSystem(*view.engine(), *m_theme);
        const int motionType = qmlTypeId("Kivora.Ui", 1, 0, "Motion");
        QVERIFY(motionType >= 0);
        auto *motion = view.engine()->singletonInstance<ui::Motion *>(motionType);
        QVERIFY(motion);
        motion->setReduced(true);

        view.setSource(QUrl::fromLocalFile(galleryFolder() + u'/' + page));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A page that shows a popup says when it is open: the window settling in its place
        // closes popups, so the page opens it again until it stays.
        const QVariant ready = view.rootObject()->property("galleryReady");
        if (ready.isValid())
            QTRY_VERIFY(view.rootObject()->property("galleryReady").toBool());
        const QImage image = view.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));

        const QString outputFolder = qEnvironmentVariable("KIVORA_UI_GALLERY_DIR");
        if (!outputFolder.isEmpty()) {
            QVERIFY(QDir().mkpath(outputFolder));
            const QString file =
                outputFolder + u'/' + QString::fromLatin1(QTest::currentDataTag()) + u".png"_s;
            QVERIFY2(image.save(file), qPrintable(file));
        }
    }

private:
    test::SettingsStoreFixture m_settings;
    KivoSettingsStore *m_store = nullptr;
    std::unique_ptr<ui::Theme> m_theme;
};

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
