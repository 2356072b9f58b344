#include "arr/ApiKeyCache.h"
#include "arr/RadarrService.h"
#include "arr/SonarrService.h"
#include "platform/Http.h"
#include "platform/MemorySecretStore.h"
#include "support/FakeArr.h"
#include "support/RunTask.h"
#include "support/TaskProbe.h"
#include "watcher/WatcherFixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

// A row that has received half its data, in a download of its own.
QJsonObject queueRow(qint64 id, const QString &title)
{
    return {{u"id"_s, id},
            {u"title"_s, title},
            {u"downloadId"_s, u"download-%1"_s.arg(id)},
            {u"status"_s, u"downloading"_s},
            {u"trackedDownloadState"_s, u"downloading"_s},
            {u"size"_s, 1000},
            {u"sizeleft"_s, 500}};
}

// Both queues on fake servers, with their connections in the watcher's settings.
struct Queues
{
    explicit Queues(test::WatcherFixture &f)
    {
        sonarrConnection.id = QUuid::createUuid();
        sonarrConnection.serverURL = sonarr.baseUrl();
        sonarrConnection.isConnected = true;
        radarrConnection.id = QUuid::createUuid();
        radarrConnection.serverURL = radarr.baseUrl();
        radarrConnection.isConnected = true;
        test::runTask(sonarrService.saveAPIKey(u"key"_s, sonarrConnection.id));
        test::runTask(radarrService.saveAPIKey(u"key"_s, radarrConnection.id));
        f.sonarr = &sonarrService;
        f.radarr = &radarrService;
    }

    void connect(test::WatcherFixture &f, bool withSonarr, bool withRadarr)
    {
        f.store().setSonarrConnection(withSonarr ? std::optional(sonarrConnection) : std::nullopt);
        f.store().setRadarrConnection(withRadarr ? std::optional(radarrConnection) : std::nullopt);
    }

    int requests(test::FakeArr &arr, const QByteArray &method, const QString &path = u"**"_s)
    {
        return int(arr.server().requests(method, path).size());
    }

    platform::MemorySecretStore secrets;
    ApiKeyCache cache {ApiKeyCache::secretStoreReader(secrets)};
    platform::ManualClock clock;
    SonarrService sonarrService {secrets, cache, clock};
    RadarrService radarrService {secrets, cache, clock};
    test::FakeArr sonarr {test::FakeArr::Kind::sonarr, u"key"_s};
    test::FakeArr radarr {test::FakeArr::Kind::radarr, u"key"_s};
    SonarrConnection sonarrConnection;
    RadarrConnection radarrConnection;
};

// The watcher's lines holding `text`, without their time stamp; DEBUG lines are never written.
QStringList messages(test::WatcherFixture &f, const QString &text)
{
    QStringList result;
    for (const QString &line : f.logLines(text))
        result << line.mid(line.indexOf(u"] "_s) + 2);
    return result;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestWatcherRarReleases : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void releaseNamesMatch_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("release");
        QTest::addColumn<bool>("match");

        QTest::newRow("longer title begins with a release of 16 characters")
            << u"Show.S01E01.720p.WEB-GRP"_s << u"Show.S01E01.720p"_s << true;
        QTest::newRow("release of 11 characters is too short for a prefix")
            << u"Show.S01E01.720p"_s << u"Show.S01E01"_s << false;
        QTest::newRow("equal names match at any length") << u"a.b"_s << u"A-B"_s << true;
        QTest::newRow("dots, dashes and underscores are one blank")
            << u"Show_S01E01-720p.WEB"_s << u"show.s01e01.720p"_s << true;
        QTest::newRow("blanks and tabs at the ends are trimmed")
            << u" \tShow.S01E01.720p. "_s << u"Show.S01E01.720p"_s << true;
        QTest::newRow("a prefix of another word still counts")
            << u"Show.S01E01.720pX"_s << u"Show.S01E01.720p"_s << true;
        QTest::newRow("different releases")
            << u"Show.S01E02.720p.WEB"_s << u"Show.S01E01.720p"_s << false;
        QTest::newRow("a name of only separators matches nothing") << u"._-"_s << u"-._"_s << false;
    }

    void releaseNamesMatch()
    {
        QFETCH(QString, title);
        QFETCH(QString, release);
        QFETCH(bool, match);

        QCOMPARE(WatcherService::releaseNamesMatch(WatcherService::normalizedReleaseName(title),
                                                   WatcherService::normalizedReleaseName(release)),
                 match);
    }

    void normalizedReleaseName()
    {
        QCOMPARE(WatcherService::normalizedReleaseName(u"Show.S01E01.720p"_s),
                 u"show s01e01 720p"_s);
        // Inner runs stay, line breaks are not trimmed.
        QCOMPARE(WatcherService::normalizedReleaseName(u"\t A..B_\n "_s), u"a  b \n"_s);
    }

    void scanTrashesReleaseFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("detection");
        QTest::addColumn<QStringList>("trashed");

        QTest::newRow("volumes and sidecars of one release")
            << QStringList {u"Show.S01E01.rar"_s, u"Show.S01E01.r00"_s, u"Show.S01E01.r01"_s,
                            u"Show.S01E01.nfo"_s, u"Show.S01E01.sfv"_s, u"Other.nfo"_s,
                            u"Show.S01E01.txt"_s}
            << true
            << QStringList {u"Show.S01E01.nfo"_s, u"Show.S01E01.r00"_s, u"Show.S01E01.r01"_s,
                            u"Show.S01E01.rar"_s, u"Show.S01E01.sfv"_s};
        QTest::newRow("an unpacked video beside the archive keeps it")
            << QStringList {u"Show.S01E01.rar"_s, u"Show.S01E01.nfo"_s, u"Show.S01E01.mkv"_s}
            << true << QStringList {};
        QTest::newRow("extensions in any case; r1 and r100 are no volumes")
            << QStringList {u"Film.RAR"_s, u"Film.R01"_s, u"Clip.r1"_s, u"Reel.r100"_s,
                            u"Film.rar.part"_s}
            << true << QStringList {u"Film.R01"_s, u"Film.RAR"_s};
        QTest::newRow("numbered parts are releases of their own")
            << QStringList {u"Movie.part01.rar"_s, u"Movie.part02.rar"_s} << true
            << QStringList {u"Movie.part01.rar"_s, u"Movie.part02.rar"_s};
        QTest::newRow("detection switched off")
            << QStringList {u"Show.S01E01.rar"_s, u"Show.S01E01.nfo"_s} << false << QStringList {};
    }

    void scanTrashesReleaseFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, detection);
        QFETCH(QStringList, trashed);

        test::WatcherFixture f;
        for (const QString &file : std::as_const(files))
            f.downloads.write(u"Release/"_s + file, "data");
        f.store().setRarDetectionEnabled(detection);
        f.start().scanFolder(f.downloadsUrl());

        QCOMPARE(sorted(f.files.trashed), trashed);
        for (const QString &file : std::as_const(files))
            QCOMPARE(QFile::exists(f.downloads.filePath(u"Release/"_s + file)),
                     !trashed.contains(file));
    }

    void anUnpackedVideoKeepsTheDownloadInTheQueue()
    {
        test::WatcherFixture f;
        Queues queues(f);
        queues.sonarr.queue = {queueRow(1, u"Show.S01E01.720p.WEB-GRP"_s)};
        queues.connect(f, true, true);
        f.downloads.write(u"Show.S01E01.720p/Show.S01E01.720p.rar"_s, "rar");
        f.downloads.write(u"Show.S01E01.720p/Show.S01E01.720p.mkv"_s, "video");
        f.start().scanFolder(f.downloadsUrl());
        // Whatever was started would have asked the queue by now.
        QTest::qWait(100);

        QVERIFY(f.files.trashed.isEmpty());
        QCOMPARE(queues.requests(queues.sonarr, "GET"), 0);
        QCOMPARE(queues.requests(queues.sonarr, "DELETE"), 0);
        // And it is not looked at again once the video has been filed away.
        QFile::remove(f.downloads.filePath(u"Show.S01E01.720p/Show.S01E01.720p.mkv"_s));
        f.watcher->scanFolder(f.downloadsUrl());
        QVERIFY(f.files.trashed.isEmpty());
    }

    void aReleaseIsHandledOnceAcrossRestarts()
    {
        test::WatcherFixture f;
        f.downloads.write(u"Show.S01E01.rar"_s, "rar");
        f.start().scanFolder(f.downloadsUrl());
        QCOMPARE(f.files.trashed, QStringList {u"Show.S01E01.rar"_s});
        f.settings.clock.advance(5s);

        f.watcher.reset();
        f.files.trashed.clear();
        f.downloads.write(u"Show-S01E01.rar"_s, "rar");
        f.start().scanFolder(f.downloadsUrl());
        QVERIFY(f.files.trashed.isEmpty());
        QVERIFY(f.watcher->memory().handledRARReleases.contains(u"show s01e01"_s));
    }

    void queueSkip_data()
    {
        QTest::addColumn<bool>("sonarrConnected");
        QTest::addColumn<QJsonArray>("sonarrRows");
        QTest::addColumn<QJsonArray>("radarrRows");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("sonarrDeletes");
        // A removal reads the queue afresh first.
        QTest::addColumn<int>("radarrReads");
        QTest::addColumn<int>("radarrDeletes");

        const QString release = u"Show.S01E01.720p"_s;
        QTest::newRow("no service connected")
            << false << QJsonArray {} << QJsonArray {} << QStringList {} << 0 << 0 << 0;
        QTest::newRow("Sonarr removes its one row; Radarr is not asked")
            << true << QJsonArray {queueRow(1, u"Show.S01E01.720p.WEB-GRP"_s)}
            << QJsonArray {queueRow(5, u"Show.S01E01.720p.WEB-GRP"_s)}
            << QStringList {u"[INFO] Skipped RAR release in Sonarr queue: Show.S01E01.720p"_s} << 1
            << 0 << 0;
        QTest::newRow("two Sonarr rows remove none; Radarr's one goes")
            << true
            << QJsonArray {queueRow(1, u"Show.S01E01.720p.WEB"_s),
                           queueRow(2, u"Show.S01E01.720p.HDTV"_s)}
            << QJsonArray {queueRow(5, u"Show.S01E01.720p"_s)}
            << QStringList {u"[WARNING] RAR release 'Show.S01E01.720p' matches 2 rows in the "
                            u"Sonarr queue; removing none"_s,
                            u"[INFO] Skipped RAR release in Radarr queue: Show.S01E01.720p"_s}
            << 0 << 2 << 1;
        QTest::newRow("rows without a match or a title")
            << true << QJsonArray {queueRow(1, u"Show.S01E01"_s), QJsonObject {{u"id"_s, 2}}}
            << QJsonArray {} << QStringList {} << 0 << 1 << 0;
        QJsonObject importing = queueRow(1, release);
        importing[u"trackedDownloadState"_s] = u"importing"_s;
        QTest::newRow("a refused removal ends the search")
            << true << QJsonArray {importing} << QJsonArray {queueRow(5, release)} << QStringList {}
            << 0 << 0 << 0;
    }

    void queueSkip()
    {
        QFETCH(bool, sonarrConnected);
        QFETCH(QJsonArray, sonarrRows);
        QFETCH(QJsonArray, radarrRows);
        QFETCH(QStringList, lines);
        QFETCH(int, sonarrDeletes);
        QFETCH(int, radarrReads);
        QFETCH(int, radarrDeletes);

        test::WatcherFixture f;
        Queues queues(f);
        queues.sonarr.queue = sonarrRows;
        queues.radarr.queue = radarrRows;
        queues.connect(f, sonarrConnected, sonarrConnected);
        f.start();
        test::runTask(f.watcher->skipRARRelease(u"Show.S01E01.720p"_s));

        QCOMPARE(messages(f, u"RAR release"_s), lines);
        QCOMPARE(queues.requests(queues.sonarr, "DELETE"), sonarrDeletes);
        QCOMPARE(queues.requests(queues.radarr, "GET"), radarrReads);
        QCOMPARE(queues.requests(queues.radarr, "DELETE"), radarrDeletes);
    }

    void aServiceThatDoesNotAnswerIsAskedFourTimes()
    {
        test::WatcherFixture f;
        Queues queues(f);
        queues.sonarr.server().on("GET", u"/api/v3/queue"_s).reply(503);
        queues.connect(f, true, true);
        const auto probe = test::start(f.start().skipRARRelease(u"Show.S01E01.720p"_s));

        const auto failures = [&f] {
            return f.logLines(u"Failed to check/skip RAR release in Sonarr"_s).size();
        };
        for (const auto wait : {30s, 120s, 600s}) {
            const qsizetype before = failures();
            QTRY_COMPARE(failures(), before + 1);
            QTRY_COMPARE(f.settings.clock.pendingSleepers(), 1);
            f.settings.clock.advance(wait - 1s);
            QTest::qWait(20);
            QCOMPARE(failures(), before + 1);
            f.settings.clock.advance(1s);
        }
        QTRY_VERIFY(probe->done);
        QCOMPARE(failures(), 4);
        QCOMPARE(queues.requests(queues.radarr, "GET"), 1);
        QCOMPARE(messages(f, u"Gave up"_s),
                 QStringList {u"[ERROR] Gave up skipping RAR release 'Show.S01E01.720p' after 4 "
                              u"tries: Sonarr did not answer"_s});
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestWatcherRarReleases)
#include "tst_watcherrarreleases.moc"
