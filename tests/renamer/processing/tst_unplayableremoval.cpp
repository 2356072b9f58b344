#include "ProcessingFixture.h"
#include "platform/FileMoves.h"
#include "renamer/processing/RejectedReleaseRemoval.h"
#include "support/LogWatch.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using Route = RejectedReleaseRemoval::Route;
using Removal = RejectedReleaseRemoval::Removal;

struct Fixture : test::ProcessingFixture
{
    RejectedReleaseRemoval removal {store(), radarr, sonarr, files, AppLogger::shared()};
};

WatchlistItem seriesItem(std::optional<int> sonarrId)
{
    WatchlistItem item;
    item.id = QUuid::createUuid();
    item.tmdbId = 1399;
    item.title = u"Dark"_s;
    item.mediaType = MediaType::series;
    item.sonarrId = sonarrId;
    return item;
}

} // namespace

class TestUnplayableRemoval : public QObject
{
    Q_OBJECT

private slots:
    void movieRoute_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("radarrStatus");
        QTest::addColumn<QString>("reason");

        QTest::newRow("no connection") << false << true << 200 << u"Radarr is not configured"_s;
        QTest::newRow("not held") << true << false << 200
                                  << u"Radarr does not hold a movie with TMDB id 949"_s;
        QTest::newRow("Radarr fails")
            << true << true << 500
            << u"Radarr could not be asked about TMDB id 949: "_s; // followed by the error
        QTest::newRow("held") << true << true << 200 << QString();
    }

    void movieRoute()
    {
        QFETCH(bool, connected);
        QFETCH(bool, held);
        QFETCH(int, radarrStatus);
        QFETCH(QString, reason);
        Fixture f;
        if (connected)
            f.connectRadarr();
        if (held)
            f.radarrHolds(949);
        if (radarrStatus != 200)
            f.radarrServer.server().on("GET", u"/api/v3/movie"_s).reply(radarrStatus, "down");
        const QUrl file = f.placedFile(u"Heat.mkv"_s);

        const Route route = test::runTask(f.removal.replacementRoute(
            test::placedResult(file, 949, MediaType::movie), MediaType::movie, std::nullopt));

        if (reason.isEmpty()) {
            QCOMPARE(route.kind, Route::Kind::movie);
            QCOMPARE(route.tmdbId, qint64(949));
            QVERIFY(route.radarr == f.radarrConnection);
        } else {
            QCOMPARE(route.kind, Route::Kind::unavailable);
            QVERIFY2(route.reason.startsWith(reason), qPrintable(route.reason));
            QVERIFY(route.reason.size() > reason.size() || radarrStatus == 200);
        }
        QVERIFY(QFileInfo::exists(file.toLocalFile()));
    }

    // A missing connection is told before an unknown series, an unknown series before missing
    // numbers; a request item's Sonarr id is taken without asking, and the release's own
    // numbers win over TMDB's.
    void episodeRoute_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<std::optional<int>>("itemSonarrId");
        QTest::addColumn<bool>("sonarrKnowsSeries");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<bool>("remapped");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("seriesLookups");

        const std::optional<int> none;
        QTest::newRow("no connection, no series, no numbers")
            << false << false << none << false << false << false << u"Sonarr is not configured"_s
            << 0;
        QTest::newRow("no item, no series, no numbers")
            << true << false << none << false << false << false
            << u"no watchlist item or Sonarr series matches TMDB id 1399"_s << 1;
        QTest::newRow("item without series id, no series")
            << true << true << none << false << true << false
            << u"'Dark' has no resolved Sonarr series id"_s << 1;
        QTest::newRow("series found, no numbers")
            << true << false << none << true << false << false
            << u"the filename yielded no season and episode number"_s << 1;
        QTest::newRow("stale item id is not checked")
            << true << true << std::optional<int>(404) << false << true << false << QString() << 0;
        QTest::newRow("series found by lookup, remapped numbers")
            << true << false << none << true << true << true << QString() << 1;
    }

    void episodeRoute()
    {
        QFETCH(bool, connected);
        QFETCH(bool, withItem);
        QFETCH(std::optional<int>, itemSonarrId);
        QFETCH(bool, sonarrKnowsSeries);
        QFETCH(bool, numbered);
        QFETCH(bool, remapped);
        QFETCH(QString, reason);
        QFETCH(int, seriesLookups);
        Fixture f;
        if (connected)
            f.connectSonarr();
        if (sonarrKnowsSeries)
            f.sonarrServer.series = {QJsonObject {{u"id"_s, 31},
                                                  {u"tmdbId"_s, 1399},
                                                  {u"tvdbId"_s, 121361},
                                                  {u"title"_s, u"Dark"_s},
                                                  {u"monitored"_s, true}}};
        RenamerResult result =
            test::placedResult(f.placedFile(u"Dark.mkv"_s), 1399, MediaType::series);
        if (numbered) {
            result.parsedInfo.season = 1;
            result.parsedInfo.episode = 5;
        } else {
            result.parsedInfo.season = 1;
        }
        if (remapped) {
            result.parsedInfo.originalSeason = 0;
            result.parsedInfo.originalEpisode = 12;
        }
        const std::optional<WatchlistItem> item =
            withItem ? std::optional(seriesItem(itemSonarrId)) : std::nullopt;

        const Route route =
            test::runTask(f.removal.replacementRoute(result, MediaType::series, item));

        QCOMPARE(f.sonarrServer.server().requests("GET", u"/api/v3/series"_s).size(),
                 seriesLookups);
        if (!reason.isEmpty()) {
            QCOMPARE(route.kind, Route::Kind::unavailable);
            QCOMPARE(route.reason, reason);
            return;
        }
        QCOMPARE(route.kind, Route::Kind::episode);
        QCOMPARE(route.sonarrId, qint64(itemSonarrId ? *itemSonarrId : 31));
        QCOMPARE(route.season, remapped ? 0 : 1);
        QCOMPARE(route.episode, remapped ? 12 : 5);
        QVERIFY(route.sonarr == f.sonarrConnection);
    }

    void removal_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("refuseTrash");
        QTest::addColumn<bool>("refuseMove");
        QTest::addColumn<std::optional<Removal::Kind>>("outcome");
        QTest::addColumn<QStringList>("lines");

        const QString noAccess = u"[WARNING] No folder access granted covers 'Heat.mkv'. Removing "
                                 u"it is likely to be refused; re-select the library folder in "
                                 u"Settings if it is."_s;
        const QString trashRefused = u"[WARNING] Could not trash unplayable file 'Heat.mkv': no "
                                     u"Trash on this volume. Setting it aside in place instead."_s;
        QTest::newRow("already gone counts as trashed")
            << false << false << false << std::optional(Removal::Kind::trashed) << QStringList();
        QTest::newRow("trashed") << true << false << false << std::optional(Removal::Kind::trashed)
                                 << QStringList {noAccess,
                                                 u"[INFO] Trashed unplayable file: Heat.mkv"_s};
        QTest::newRow("Trash refused, set aside")
            << true << true << false << std::optional(Removal::Kind::setAside)
            << QStringList {noAccess, trashRefused, u"[INFO] Set aside unplayable file, "_s};
        QTest::newRow("neither")
            << true << true << true << std::optional<Removal::Kind>()
            << QStringList {noAccess, trashRefused,
                            u"[ERROR] Could not set aside unplayable file 'Heat.mkv' either: "
                            u"read-only file system"_s};
    }

    void removal()
    {
        QFETCH(bool, exists);
        QFETCH(bool, refuseTrash);
        QFETCH(bool, refuseMove);
        QFETCH(std::optional<Removal::Kind>, outcome);
        QFETCH(QStringList, lines);
        Fixture f;
        f.files.refuseTrash = refuseTrash;
        f.files.refuseMove = refuseMove;
        const QUrl file = exists ? f.placedFile(u"Heat.mkv"_s)
                                 : QUrl::fromLocalFile(f.library.filePath(u"Heat.mkv"_s));
        const test::LogWatch watch;

        const std::optional<Removal> removal = f.removal.removeUnplayableFile(file);

        QCOMPARE(removal.has_value(), outcome.has_value());
        if (removal)
            QCOMPARE(removal->kind, *outcome);
        const QStringList written = watch.lines();
        QCOMPARE(written.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(written.at(i).startsWith(lines.at(i)), qPrintable(written.at(i)));
        QCOMPARE(QFileInfo::exists(file.toLocalFile()), !removal.has_value());
        if (removal && removal->kind == Removal::Kind::setAside) {
            QVERIFY(written.last().endsWith(removal->setAsideAt.toLocalFile()));
            QVERIFY(QFileInfo::exists(removal->setAsideAt.toLocalFile()));
        }
    }

    // The set-aside copy stays where it was put: hidden, recoverable by its old name, and left
    // alone by the sweep of old working files.
    void setAsideName()
    {
        Fixture f;
        const QUrl file = f.placedFile(u"Heat (1995).mkv"_s);
        const QUrl first = RejectedReleaseRemoval::setAsideURL(file);
        QVERIFY(first != RejectedReleaseRemoval::setAsideURL(file));
        const QRegularExpression form(
            u"^\\.kivo-rejected-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}-"
            u"Heat \\(1995\\)\\.mkv$"_s);
        QVERIFY2(form.match(first.fileName()).hasMatch(), qPrintable(first.fileName()));
        QCOMPARE(QFileInfo(first.toLocalFile()).absolutePath(), f.library.path());

        f.files.refuseTrash = true;
        const std::optional<Removal> removal = f.removal.removeUnplayableFile(file);
        QVERIFY(removal);
        QCOMPARE(platform::sweepLeftoverTemporaries(f.library.path(),
                                                    QDateTime::currentDateTimeUtc().addDays(30)),
                 0);
        QVERIFY(QFileInfo::exists(removal->setAsideAt.toLocalFile()));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestUnplayableRemoval)
#include "tst_unplayableremoval.moc"
