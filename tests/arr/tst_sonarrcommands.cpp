#include "arr/SonarrTestFixture.h"
#include "core/models/IntegrationError.h"
#include "platform/Http.h"
#include "support/LogWatch.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using Fixture = test::SonarrFixture;
using test::sonarrEpisode;

template<typename T>
std::optional<IntegrationError> failureOf(QCoro::Task<T> task)
{
    return test::failureOf<IntegrationError>(std::move(task));
}

QList<QJsonObject> commandsSent(test::FakeArr &sonarr)
{
    QList<QJsonObject> bodies;
    for (const test::RecordedRequest &sent : sonarr.server().requests("POST", u"/api/v3/command"_s))
        bodies.append(sent.json().object());
    return bodies;
}

QJsonObject seriesRecord(qint64 id, const QString &seriesType)
{
    return QJsonObject {{u"id"_s, id},
                        {u"tvdbId"_s, 500 + id},
                        {u"title"_s, u"Night Harbor"_s},
                        {u"monitored"_s, true},
                        {u"seriesType"_s, seriesType}};
}

} // namespace

class SonarrCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void episodeMonitoringRefusals()
    {
        Fixture f;
        QJsonObject unflagged = sonarrEpisode(70, 1, 1, {}, {});
        f.sonarr.episodes = {unflagged, sonarrEpisode(71, 1, 2, {}, true)};

        // Written even when the flag already holds the value; added when it was missing.
        test::runTask(f.service.setEpisodeMonitored(71, true, f.connection));
        test::runTask(f.service.setEpisodeMonitored(70, true, f.connection));
        QCOMPARE(f.sonarr.server().requests("PUT", u"/api/v3/episode/71"_s).size(), 1);
        unflagged.insert(u"monitored"_s, true);
        QCOMPARE(f.sonarr.episodes.at(0).toObject(), unflagged);

        const IntegrationError refused(IntegrationError::Case::connectionFailed);
        f.sonarr.server().on("PUT", u"/api/v3/episode/monitor"_s).reply(400);
        QCOMPARE(failureOf(f.service.setEpisodesMonitored({70}, false, f.connection)), refused);
        f.sonarr.server().on("GET", u"/api/v3/episode/70"_s).reply(404);
        QCOMPARE(failureOf(f.service.setEpisodeMonitored(70, false, f.connection)), refused);
        f.sonarr.server().on("GET", u"/api/v3/episode/70"_s).reply(200, QByteArray("[]"));
        QCOMPARE(failureOf(f.service.setEpisodeMonitored(70, false, f.connection)), refused);
        QCOMPARE(f.sonarr.server().requests("PUT", u"/api/v3/episode/70"_s).size(), 1);
    }

    void searchCommands()
    {
        Fixture f;
        const test::LogWatch watch;
        test::runTask(f.service.searchSeries(7, f.connection));
        test::runTask(f.service.searchSeason(7, 0, f.connection));
        test::runTask(f.service.searchEpisodes({4, 3, 4}, f.connection));
        test::runTask(f.service.searchEpisodes({}, f.connection));

        QCOMPARE(commandsSent(f.sonarr),
                 (QList<QJsonObject> {
                     {{u"name"_s, u"SeriesSearch"_s}, {u"seriesId"_s, 7}},
                     {{u"name"_s, u"SeasonSearch"_s}, {u"seriesId"_s, 7}, {u"seasonNumber"_s, 0}},
                     {{u"name"_s, u"EpisodeSearch"_s}, {u"episodeIds"_s, QJsonArray {4, 3, 4}}},
                 }));
        QCOMPARE(
            watch.lines(),
            (QStringList {u"[INFO] Triggered Sonarr series search for Sonarr ID 7"_s,
                          u"[INFO] Triggered Sonarr season search for S00 (series ID: 7)"_s,
                          u"[INFO] Triggered Sonarr batch episode search for 3 episode(s)"_s}));

        f.sonarr.server().on("POST", u"/api/v3/command"_s).reply(404);
        QCOMPARE(failureOf(f.service.searchSeries(7, f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
    }

    void searchEpisodeResolvesTmdbNumbering_data()
    {
        QTest::addColumn<QString>("seriesType");
        QTest::addColumn<qint64>("season");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<std::optional<qint64>>("searched");
        QTest::addColumn<QString>("line");

        // Sonarr splits the 26 episodes TMDB lists as one season into two seasons of 13.
        QTest::newRow("anime series: absolute number in another season")
            << u"anime"_s << qint64(1) << qint64(26) << std::optional<qint64>(213)
            << u"[INFO] Sonarr episode search: TMDB S01E26 → Sonarr S02E13 (matched via "
               "absoluteEpisodeNumber 26)"_s;
        QTest::newRow("direct match before the absolute number")
            << u"anime"_s << qint64(1) << qint64(13) << std::optional<qint64>(113)
            << u"[INFO] Triggered Sonarr episode search for S01E13 (series ID: 7)"_s;
        QTest::newRow("standard series: another season's episode is not searched")
            << u"standard"_s << qint64(1) << qint64(26) << std::optional<qint64>()
            << u"[WARNING] Sonarr episode search: S01E26 not found for series 7 (tried direct + "
               "absolute number matching)"_s;
        QTest::newRow("season Sonarr lacks: absolute number in any series")
            << u"standard"_s << qint64(3) << qint64(26) << std::optional<qint64>(213)
            << u"[INFO] Triggered Sonarr episode search for S03E26 (series ID: 7)"_s;
        QTest::newRow("wide numbers keep their digits")
            << u"standard"_s << qint64(100) << qint64(5) << std::optional<qint64>()
            << u"[WARNING] Sonarr episode search: S100E05 not found for series 7 (tried direct + "
               "absolute number matching)"_s;
    }

    void searchEpisodeResolvesTmdbNumbering()
    {
        QFETCH(QString, seriesType);
        QFETCH(qint64, season);
        QFETCH(qint64, episode);
        QFETCH(std::optional<qint64>, searched);
        QFETCH(QString, line);
        Fixture f;
        f.sonarr.series = {seriesRecord(7, seriesType)};
        f.sonarr.episodes = {sonarrEpisode(113, 1, 13, 13), sonarrEpisode(201, 2, 1, 14),
                             sonarrEpisode(213, 2, 13, 26)};
        const test::LogWatch watch;

        QCOMPARE(test::runTask(f.service.searchEpisode(7, season, episode, f.connection)),
                 searched.has_value());
        QVERIFY2(watch.lines().contains(line), qPrintable(watch.lines().join(u'\n')));
        const QList<QJsonObject> sent = commandsSent(f.sonarr);
        if (!searched) {
            QVERIFY(sent.isEmpty());
            return;
        }
        QCOMPARE(sent,
                 (QList<QJsonObject> {{{u"name"_s, u"EpisodeSearch"_s},
                                       {u"episodeIds"_s, QJsonArray {*searched}}}}));
    }

    void searchEpisodeMonitorsAgainFirst()
    {
        Fixture f;
        f.sonarr.series = {seriesRecord(7, u"standard"_s)};
        f.sonarr.episodes = {sonarrEpisode(101, 1, 1, 1, false), sonarrEpisode(102, 1, 2, 2, {})};
        const test::LogWatch watch;

        QVERIFY(test::runTask(f.service.searchEpisode(7, 1, 1, f.connection)));
        QCOMPARE(f.sonarr.episodes.at(0).toObject().value(u"monitored"_s), QJsonValue(true));
        QVERIFY(watch.lines().contains(u"[INFO] Sonarr episode search: S01E01 is unmonitored — "
                                       "re-monitoring before search"_s));
        // Without a "monitored" member the episode is searched as it is.
        QVERIFY(test::runTask(f.service.searchEpisode(7, 1, 2, f.connection)));
        QCOMPARE(f.sonarr.server().requests("PUT", u"/api/v3/episode/102"_s).size(), 0);
        QCOMPARE(commandsSent(f.sonarr).size(), 2);

        // When monitoring fails, nothing is searched.
        f.sonarr.episodes = {sonarrEpisode(101, 1, 1, 1, false)};
        f.sonarr.server().on("PUT", u"/api/v3/episode/101"_s).reply(500);
        QCOMPARE(failureOf(f.service.searchEpisode(7, 1, 1, f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
        QCOMPARE(commandsSent(f.sonarr).size(), 2);
    }

    void seasonEpisodesKeepsAiredEpisodesWithoutFile()
    {
        Fixture f;
        const QDateTime now(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
        f.clock.setNow(now);
        const auto aired = [](qint64 id, qint64 season, std::optional<QString> date,
                              bool hasFile = false) {
            QJsonObject episode = sonarrEpisode(id, season, id);
            episode.insert(u"hasFile"_s, hasFile);
            if (date)
                episode.insert(u"airDateUtc"_s, *date);
            return episode;
        };
        f.sonarr.episodes = {
            aired(1, 1, u"2024-03-01T12:00:00Z"_s),
            aired(2, 1, u"2024-03-01T12:00:01Z"_s),
            aired(3, 1, u"2024-02-01T08:30:00.123Z"_s),
            aired(4, 1, u"2024-02-01T08:30:00Z"_s, true),
            aired(5, 1, std::nullopt),
            aired(6, 1, u""_s),
            aired(7, 1, u"1 February 2024"_s),
            aired(8, 2, u"2024-02-01T08:30:00Z"_s),
        };

        QList<qint64> kept;
        for (const SonarrFullEpisode &episode :
             test::runTask(f.service.seasonEpisodes(7, 1, f.connection)))
            kept.append(episode.id);
        QCOMPARE(kept, (QList<qint64> {1, 3}));
    }

    void monitorSeriesWritesTheWholeRecordBack()
    {
        Fixture f;
        QJsonObject record = seriesRecord(9, u"standard"_s);
        record.insert(u"monitored"_s, false);
        record.insert(u"nextAiring"_s, QJsonValue::Null);
        record.insert(u"statistics"_s, QJsonObject {{u"sizeOnDisk"_s, 123456789}});
        record.insert(u"seasons"_s,
                      QJsonArray {QJsonObject {{u"seasonNumber"_s, 1}, {u"monitored"_s, false}}});
        f.sonarr.series = {record};
        f.sonarr.server().on("PUT", u"/api/v3/series/9"_s).reply(202);
        const test::LogWatch watch;

        test::runTask(f.service.monitorSeries(9, f.connection));
        QJsonObject expected = record;
        expected.insert(u"monitored"_s, true);
        const auto puts = f.sonarr.server().requests("PUT", u"/api/v3/series/9"_s);
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().json().object(), expected);
        QCOMPARE(commandsSent(f.sonarr),
                 (QList<QJsonObject> {{{u"name"_s, u"SeriesSearch"_s}, {u"seriesId"_s, 9}}}));

        // Now monitored: nothing written and nothing searched.
        f.sonarr.series = {expected};
        test::runTask(f.service.monitorSeries(9, f.connection));
        QCOMPARE(f.sonarr.server().requests("PUT", u"/api/v3/series/9"_s).size(), 1);
        QCOMPARE(commandsSent(f.sonarr).size(), 1);
        QCOMPARE(watch.lines(),
                 (QStringList {u"[INFO] ✅ Enabled monitoring on Sonarr series 9"_s,
                               u"[INFO] Triggered Sonarr series search for Sonarr ID 9"_s,
                               u"[INFO] Sonarr series 9 already monitored — skipping update"_s}));

        // A failed search fails the call, though the series was written monitored.
        f.sonarr.series = {record};
        f.sonarr.server().on("POST", u"/api/v3/command"_s).reply(500);
        QCOMPARE(failureOf(f.service.monitorSeries(9, f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
        QCOMPARE(f.sonarr.server().requests("PUT", u"/api/v3/series/9"_s).size(), 2);
    }

    void remonitorEpisodesSkipsSpecials()
    {
        Fixture f;
        f.sonarr.episodes = {sonarrEpisode(1, 1, 1, 1, false), sonarrEpisode(2, 0, 1, {}, false),
                             sonarrEpisode(3, 1, 2, 2, {}), sonarrEpisode(4, 1, 3, 3, true),
                             sonarrEpisode(5, 2, 1, 4, false)};

        QCOMPARE(test::runTask(f.service.remonitorEpisodes(7, f.connection)), 2);
        const auto puts = f.sonarr.server().requests("PUT", u"/api/v3/episode/monitor"_s);
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().json().object(),
                 (QJsonObject {{u"episodeIds"_s, QJsonArray {1, 5}}, {u"monitored"_s, true}}));

        QCOMPARE(test::runTask(f.service.remonitorEpisodes(7, f.connection)), 0);
        QCOMPARE(f.sonarr.server().requests("PUT", u"/api/v3/episode/monitor"_s).size(), 1);
    }

    void deleteEpisodeFileClearsTheRecordAndMonitorsAgain()
    {
        Fixture f;
        QJsonObject held = sonarrEpisode(12105, 12, 105, {}, false);
        held.insert(u"episodeFileId"_s, 55);
        QJsonObject duplicate = held;
        duplicate.insert(u"id"_s, 99);
        duplicate.insert(u"episodeFileId"_s, 56);
        f.sonarr.episodes = {held, duplicate, sonarrEpisode(101, 1, 1, 1, false)};
        const test::LogWatch watch;

        test::runTask(f.service.deleteEpisodeFile(7, 12, 105, f.connection));
        test::runTask(f.service.deleteEpisodeFile(7, 1, 1, f.connection));
        test::runTask(f.service.deleteEpisodeFile(7, 3, 3, f.connection));

        QCOMPARE(f.sonarr.server().requests("DELETE", u"/api/v3/episodefile/55"_s).size(), 1);
        QCOMPARE(f.sonarr.server().requests().size()
                     - f.sonarr.server().requests("GET", u"/api/v3/episode"_s).size()
                     - f.sonarr.server().requests("PUT", u"/api/v3/episode/monitor"_s).size(),
                 1);
        QList<QJsonObject> monitored;
        for (const auto &sent : f.sonarr.server().requests("PUT", u"/api/v3/episode/monitor"_s))
            monitored.append(sent.json().object());
        QCOMPARE(
            monitored,
            (QList<QJsonObject> {{{u"episodeIds"_s, QJsonArray {12105}}, {u"monitored"_s, true}},
                                 {{u"episodeIds"_s, QJsonArray {101}}, {u"monitored"_s, true}}}));
        QCOMPARE(watch.lines(),
                 QStringList {u"[INFO] Cleared Sonarr's file record for S12E105 "
                              "after removing the rejected file"_s});
    }

    void deleteEpisodeFileFailures()
    {
        Fixture f;
        QJsonObject held = sonarrEpisode(102, 1, 2, {}, false);
        held.insert(u"episodeFileId"_s, 55);
        f.sonarr.episodes = {held};
        const test::LogWatch watch;

        // A failed re-monitoring is only logged.
        f.sonarr.server().on("PUT", u"/api/v3/episode/monitor"_s).reply(500);
        test::runTask(f.service.deleteEpisodeFile(7, 1, 2, f.connection));
        QCOMPARE(watch.lines().last(),
                 u"[WARNING] Sonarr: could not re-monitor S01E02 after clearing its file record "
                 "(Connection failed); it may stay unmonitored"_s);

        // A record Sonarr cannot find fails, and the episode is not monitored.
        f.sonarr.episodes = {held};
        f.sonarr.server().on("DELETE", u"/api/v3/episodefile/55"_s).reply(404);
        QCOMPARE(failureOf(f.service.deleteEpisodeFile(7, 1, 2, f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
        QCOMPARE(f.sonarr.server().requests("PUT", u"/api/v3/episode/monitor"_s).size(), 1);
    }

    void deleteSeries_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<IntegrationError>>("failure");
        QTest::addColumn<QStringList>("lines");

        const QByteArray gone = "{\"message\": \"Expected query to return 1 rows but returned 0\"}";
        QTest::newRow("removed") << 200 << QByteArray() << std::optional<IntegrationError>()
                                 << QStringList();
        QTest::newRow("accepted") << 202 << QByteArray() << std::optional<IntegrationError>()
                                  << QStringList();
        QTest::newRow("already gone")
            << 404 << QByteArray() << std::optional<IntegrationError>()
            << QStringList {u"[INFO] Sonarr series 9 already removed (404)"_s};
        QTest::newRow("row not found")
            << 500 << gone << std::optional<IntegrationError>()
            << QStringList {
                   u"[INFO] Sonarr series 9 already removed (server returned 500 — row not found)"_s};
        QTest::newRow("server error")
            << 500 << QByteArray("boom")
            << std::optional<IntegrationError>(IntegrationError::deleteFailed(500))
            << QStringList {u"[ERROR] Sonarr DELETE failed (HTTP 500): boom"_s};
        QTest::newRow("refused without body")
            << 401 << QByteArray()
            << std::optional<IntegrationError>(IntegrationError::deleteFailed(401))
            << QStringList {u"[ERROR] Sonarr DELETE failed (HTTP 401): "_s};
        QTest::newRow("body not UTF-8")
            << 400 << QByteArray("\xff\xfe")
            << std::optional<IntegrationError>(IntegrationError::deleteFailed(400))
            << QStringList {u"[ERROR] Sonarr DELETE failed (HTTP 400): no body"_s};
    }

    void deleteSeries()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<IntegrationError>, failure);
        QFETCH(QStringList, lines);
        Fixture f;
        f.sonarr.server().on("DELETE", u"/api/v3/series/9"_s).reply(status, body);
        const test::LogWatch watch;

        QCOMPARE(failureOf(f.service.deleteSeries(9, false, f.connection)), failure);
        QCOMPARE(watch.lines(), lines);
        QCOMPARE(
            f.sonarr.server().requests("DELETE", u"/api/v3/series/9"_s).first().query.toString(),
            u"deleteFiles=false"_s);
        f.sonarr.server().on("DELETE", u"/api/v3/series/9"_s).reply(200);
        test::runTask(f.service.deleteSeries(9, true, f.connection));
        QCOMPARE(
            f.sonarr.server().requests("DELETE", u"/api/v3/series/9"_s).last().query.toString(),
            u"deleteFiles=true"_s);
    }

    void seasonReleasesAreListedWithTheirTiming()
    {
        Fixture f;
        f.sonarr.server()
            .on("GET", u"/api/v3/release"_s)
            .handle([&f](const test::RecordedRequest &) {
                f.clock.advance(std::chrono::milliseconds(2900));
                return test::FakeAnswer::json(
                    200,
                    QJsonArray {QJsonObject {{u"guid"_s, u"g1"_s}, {u"indexerId"_s, 3}},
                                QJsonObject {{u"title"_s, u"No.Guid.S03"_s}}});
            });
        const test::LogWatch watch;

        const QList<SonarrRelease> found = test::runTask(f.service.releases(42, 3, f.connection));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).guid, u"g1"_s);
        QCOMPARE(found.at(1).guid, std::nullopt);
        QCOMPARE(found.at(1).title, u"No.Guid.S03"_s);
        QCOMPARE(f.sonarr.server().requests().last().query.toString(),
                 u"seriesId=42&seasonNumber=3"_s);
        QCOMPARE(
            watch.lines(),
            (QStringList {
                u"[INFO] Sonarr interactive search for seriesId=42 S3 starting, allowing 900s"_s,
                u"[INFO] Sonarr interactive search for seriesId=42 S3 finished in 2s (2 "
                "release(s))"_s}));
    }

    void releaseSearchFailures_data()
    {
        QTest::addColumn<bool>("byEpisode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("unreadableJson");
        QTest::addColumn<QStringList>("lines");

        const QString season = u"[INFO] Sonarr interactive search for seriesId=7 S0"_s;
        const QString episode = u"[INFO] Sonarr interactive search for episodeId=70"_s;
        QTest::newRow("season: one object")
            << false << 200 << QByteArray("{}") << false
            << QStringList {u"[ERROR] SonarrRelease: response is not a JSON array"_s,
                            season + u" finished in 0s (unreadable response)"_s};
        QTest::newRow("episode: elements that are no objects")
            << true << 200 << QByteArray("[1, 2]") << false
            << QStringList {u"[ERROR] SonarrRelease (episode): response is not a JSON array"_s,
                            episode + u" finished in 0s (unreadable response)"_s,
                            episode + u" ended after 0s: Connection failed"_s};
        QTest::newRow("season: an HTML page")
            << false << 200 << QByteArray("<html></html>") << true << QStringList();
        QTest::newRow("episode: an HTML page") << true << 200 << QByteArray("<html></html>") << true
                                               << QStringList {episode + u" ended after 0s: "_s};
        QTest::newRow("season: refused") << false << 401 << QByteArray() << false << QStringList();
        QTest::newRow("episode: refused")
            << true << 401 << QByteArray() << false
            << QStringList {episode + u" ended after 0s: Connection failed"_s};
    }

    void releaseSearchFailures()
    {
        QFETCH(bool, byEpisode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, unreadableJson);
        QFETCH(QStringList, lines);
        Fixture f;
        f.sonarr.server().on("GET", u"/api/v3/release"_s).reply(status, body);
        const test::LogWatch watch;

        auto search = [&] {
            return byEpisode ? f.service.releases(70, f.connection)
                             : f.service.releases(7, 0, f.connection);
        };
        if (unreadableJson)
            QVERIFY(test::failureOf<json::DecodingError>(search()));
        else
            QCOMPARE(failureOf(search()),
                     IntegrationError(IntegrationError::Case::connectionFailed));
        const QStringList logged = watch.lines().mid(1);
        QCOMPARE(logged.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(logged.at(i).startsWith(lines.at(i)), qPrintable(logged.at(i)));
        QCOMPARE(f.sonarr.server().requests().last().query.toString(),
                 byEpisode ? u"episodeId=70"_s : u"seriesId=7&seasonNumber=0"_s);
    }

    void grabRelease_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<IntegrationError>>("failure");
        QTest::addColumn<QString>("line");

        const QByteArray long2000(2000, 'x');
        QTest::newRow("created") << 201 << QByteArray() << std::optional<IntegrationError>()
                                 << QString();
        QTest::newRow("long refusal")
            << 400 << long2000
            << std::optional<IntegrationError>(
                   IntegrationError::grabFailed(400, QString::fromLatin1(long2000)))
            << u"[ERROR] Sonarr grab release failed (HTTP 400): "_s + QString(300, u'x')
                + u" [truncated, 2000 chars total]"_s;
        QTest::newRow("empty body")
            << 500 << QByteArray()
            << std::optional<IntegrationError>(IntegrationError::grabFailed(500, QString()))
            << u"[ERROR] Sonarr grab release failed (HTTP 500): "_s;
        QTest::newRow("body not UTF-8")
            << 500 << QByteArray("\xff\xfe")
            << std::optional<IntegrationError>(IntegrationError::grabFailed(500))
            << u"[ERROR] Sonarr grab release failed (HTTP 500): no body"_s;
    }

    void grabRelease()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<IntegrationError>, failure);
        QFETCH(QString, line);
        Fixture f;
        f.sonarr.server().on("POST", u"/api/v3/release"_s).reply(status, body);
        const test::LogWatch watch;

        const std::optional<IntegrationError> failed =
            failureOf(f.service.grabRelease(u"abc-guid"_s, 12, f.connection));
        QCOMPARE(failed, failure);
        if (failed)
            QCOMPARE(failed->detail(), failure->detail());
        QCOMPARE(watch.lines(), line.isEmpty() ? QStringList() : QStringList {line});
        QCOMPARE(f.sonarr.server().requests("POST", u"/api/v3/release"_s).first().json().object(),
                 (QJsonObject {{u"guid"_s, u"abc-guid"_s}, {u"indexerId"_s, 12}}));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::SonarrCommandsTest)
#include "tst_sonarrcommands.moc"
