#include "platform/AppEnvironment.h"
#include "platform/AppPaths.h"
#include "platform/TestHostDefaults.h"
#include "platform/UserDefaults.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kivora::platform;
using namespace Qt::Literals::StringLiterals;

namespace {

QProcessEnvironment environmentOf(const QStringList &pairs)
{
    QProcessEnvironment environment;
    for (const QString &pair : pairs)
        environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    return environment;
}

} // namespace

class TestTestHostEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A test host started before this one left its defaults behind.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Kivora"_s;
        QDir().mkpath(config);
        QFile stale(config + u"/Kivora.TestHost.json"_s);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(R"({"leftOver": {"type": "bool", "value": true}})");
        stale.close();
        qputenv("KIVORA_TEST_HOST", "1");
        qputenv("KIVO_PREVIEW", "1");
        qputenv("KIVO_PREVIEW_THEME", "Dark");
    }

    void switches_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("testHost");
        QTest::addColumn<AppEnvironment::EnvironmentSwitches>("expected");

        AppEnvironment::EnvironmentSwitches off;
        QTest::newRow("preview outside a test host turns nothing on")
            << QStringList {u"KIVO_PREVIEW=1"_s, u"KIVO_PREVIEW_MEMBER=1"_s,
                            u"KIVO_PREVIEW_OPEN=Discover"_s, u"KIVO_UPDATE_TEST=1"_s}
            << false << off;
        QTest::newRow("preview switch with a blank is off")
            << QStringList {u"KIVO_PREVIEW=1 "_s, u"KIVO_PREVIEW_MEMBER=1"_s} << true << off;

        AppEnvironment::EnvironmentSwitches update;
        update.updateTestEnabled = true;
        QTest::newRow("update test without preview")
            << QStringList {u"KIVO_UPDATE_TEST=1"_s, u"KIVO_PREVIEW_OPEN=Discover"_s} << true
            << update;

        AppEnvironment::EnvironmentSwitches full;
        full.previewMode = true;
        full.previewOpenTarget = u"Integrations/Radarr/NoKey"_s;
        full.previewMenuTitle = u""_s;
        full.previewScrollFraction = 1.0;
        full.previewMoviesFolder = QUrl(u"file:///srv/Movies/"_s);
        full.previewAddsMember = true;
        full.previewRoleIsMember = true;
        full.previewReadsEnabled = true;
        QTest::newRow("every preview switch")
            << QStringList {u"KIVO_PREVIEW=1"_s,
                            u"KIVO_PREVIEW_OPEN=Integrations/Radarr/NoKey"_s,
                            u"KIVO_PREVIEW_MENU="_s,
                            u"KIVO_PREVIEW_SCROLL=2.5"_s,
                            u"KIVO_PREVIEW_MOVIES_FOLDER=/srv/Movies"_s,
                            u"KIVO_PREVIEW_MEMBER=1"_s,
                            u"KIVO_PREVIEW_ROLE=member"_s,
                            u"KIVO_PREVIEW_READS=1"_s}
            << true << full;

        AppEnvironment::EnvironmentSwitches low;
        low.previewMode = true;
        low.previewScrollFraction = 0.0;
        QTest::newRow("scroll below 0, owner role")
            << QStringList {u"KIVO_PREVIEW=1"_s, u"KIVO_PREVIEW_SCROLL=-3"_s,
                            u"KIVO_PREVIEW_ROLE=owner"_s}
            << true << low;

        AppEnvironment::EnvironmentSwitches unreadable;
        unreadable.previewMode = true;
        QTest::newRow("scroll that is not a number, member switch not exactly 1")
            << QStringList {u"KIVO_PREVIEW=1"_s, u"KIVO_PREVIEW_SCROLL=0.5x"_s,
                            u"KIVO_PREVIEW_MEMBER=true"_s, u"KIVO_PREVIEW_ROLE=Member"_s}
            << true << unreadable;
    }

    void switches()
    {
        QFETCH(QStringList, environment);
        QFETCH(bool, testHost);
        QFETCH(AppEnvironment::EnvironmentSwitches, expected);
        QCOMPARE(AppEnvironment::readSwitches(environmentOf(environment), testHost), expected);
    }

    void defaultSeeds_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QVariantMap>("seeds");

        QTest::newRow("theme in lower case, demo 2, empty removal seed nothing")
            << QStringList {u"KIVO_PREVIEW_THEME=dark"_s, u"KIVO_PREVIEW_DEMO=2"_s,
                            u"KIVO_PREVIEW_PENDING_REMOVAL="_s, u"KIVO_PREVIEW_ROLE=admin"_s}
            << QVariantMap {};
        QTest::newRow("every seed")
            << QStringList {u"KIVO_PREVIEW_THEME=Purple"_s, u"KIVO_PREVIEW_DEMO=0"_s,
                            u"KIVO_PREVIEW_ROLE=owner"_s, u"KIVO_PREVIEW_PENDING_REMOVAL=srv-1"_s}
            << QVariantMap {{u"appTheme"_s, u"Purple"_s},
                            {u"ios_isDemoMode"_s, false},
                            {u"mac_isDemoMode"_s, false},
                            {u"KivoHouseholdCloudRole"_s, u"owner"_s},
                            {u"KivoPendingPlexRevocations"_s, QStringList {u"srv-1"_s}}};
    }

    void defaultSeeds()
    {
        QFETCH(QStringList, environment);
        QFETCH(QVariantMap, seeds);
        QCOMPARE(AppEnvironment::testHostDefaultSeeds(environmentOf(environment)), seeds);
    }

    void testHostDefaultsStartEmptyApartFromSeeds()
    {
        QVERIFY(installTestHostDefaultsIsolation());
        UserDefaults &defaults = UserDefaults::standard();
        QCOMPARE(QFileInfo(defaults.filePath()).fileName(), u"Kivora.TestHost.json"_s);
        QCOMPARE(defaults.keys(), QStringList {u"appTheme"_s});
        QCOMPARE(defaults.stringValue(u"appTheme"_s), u"Dark"_s);
    }

    void testHostFoldersArePerProcess()
    {
        const QString pid = QString::number(QCoreApplication::applicationPid());
        QCOMPARE(AppPaths::applicationSupport(),
                 qEnvironmentVariable("XDG_DATA_HOME") + u"/Kivora/Kivora.TestHost/"_s + pid);
        QCOMPARE(AppPaths::caches(),
                 qEnvironmentVariable("XDG_CACHE_HOME") + u"/Kivora/Kivora.TestHost/"_s + pid);
        QCOMPARE(AppPaths::config(), qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Kivora"_s);
        QVERIFY(QDir(AppPaths::applicationSupport()).exists());
    }

    void staleFolderCleanUp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("kept");

        const qint64 day = 86400;
        // Above the kernel's highest process id, so no such process exists.
        const QString ended = u"2147483000"_s;
        QTest::newRow("own process id, fresh") << u"4242"_s << qint64(0) << false;
        QTest::newRow("running process, old") << QString::number(getppid()) << 3 * day << true;
        QTest::newRow("ended process, modified within a day") << ended << day - 60 << true;
        QTest::newRow("ended process, older than a day") << ended << day + 60 << false;
        QTest::newRow("not a process id, old") << u"notes"_s << 3 * day << true;
        QTest::newRow("negative number, old") << u"-1"_s << 3 * day << true;
    }

    void staleFolderCleanUp()
    {
        QFETCH(QString, name);
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, kept);
        kivora::test::TempFolder root;
        const QString folder = root.mkdir(u"Kivora.TestHost/"_s + name);
        root.write(u"Kivora.TestHost/"_s + name + u"/state.json"_s, "{}");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const timespec modified {now.toSecsSinceEpoch() - ageSeconds, 0};
        const timespec times[2] = {modified, modified};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
        AppPaths::removeStaleTestHostFolders(root.path(), 4242, now);
        QCOMPARE(QDir(folder).exists(), kept);
    }
};

QTEST_GUILESS_MAIN(TestTestHostEnvironment)
#include "tst_testhostenvironment.moc"
