#include "app/AppServices.h"
#include "app/SecondInstanceWatch.h"
#include "backend/ClientIDManager.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Http.h"
#include "platform/TestHost.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QTest>

using namespace kivora;
using namespace kivora::app;
using namespace Qt::Literals::StringLiterals;

class TestAppServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before anything makes the standard defaults: a test host chooses its own file then.
        qputenv("KIVORA_TEST_HOST", "1");
    }

    void cleanupTestCase() { platform::Http::releaseManager(); }

    void testHostBuildsTheChainAndWritesOneLine()
    {
        // The client identity notes its first start (a test host's defaults are always new).
        ClientIDManager::shared();
        KivoSettingsStore::shared();
        const test::LogWatch watch;
        auto services = std::make_unique<AppServices>();
        QCOMPARE(watch.lines(),
                 QStringList {u"[INFO] Test host detected — polling, the folder watcher and the "
                              "startup sync are disabled; network is refused separately; "
                              "preferences go to the Kivora.TestHost suite; iCloud settings sync "
                              "refuses"_s});

        platform::HttpRequest image;
        image.url = QUrl(u"https://image.tmdb.org/t/p/w342/poster.jpg"_s);
        try {
            test::runTask(platform::Http::send(image));
            QFAIL("a test host reached the network");
        } catch (const platform::HttpError &error) {
            QCOMPARE(error.message(),
                     u"Request refused: this is a test host, not the app (image.tmdb.org)"_s);
        }
        services.reset();
        QTest::qWait(10);
        QCOMPARE(watch.lines().size(), 1);
    }

    void secondCopyStartsNoServices()
    {
        platform::setTestHostOverride(false);
        const test::LogWatch watch;
        auto services =
            std::make_unique<AppServices>(AppServices::Options {.anotherCopyIsRunning = [] {
                return true;
            }});
        const QString warning =
            u"[WARNING] Another copy of Kivora is already running, so this one (%1) starts no "
            "services and quits. Launch with KIVO_ALLOW_SECOND_COPY=1 to run both."_s.arg(
                QCoreApplication::applicationFilePath());
        QTRY_VERIFY(watch.lines().contains(warning));
        services.reset();
        QTest::qWait(10);
        // The copy check's own line aside, nothing else started and logged.
        QCOMPARE(watch.lines(),
                 (QStringList {u"[INFO] This is the only copy of Kivora running."_s, warning}));
        platform::clearTestHostOverride();
    }
};

QTEST_GUILESS_MAIN(TestAppServices)
#include "tst_appservices.moc"
