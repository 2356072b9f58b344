#include "arr/ApiKeyCache.h"
#include "arr/SonarrService.h"
#include "core/models/IntegrationError.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/MemorySecretStore.h"
#include "support/FakeArr.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TaskProbe.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {

namespace {

struct Fixture
{
    Fixture()
    {
        connection.id = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00cf4fc964ff"_s);
        connection.serverURL = sonarr.baseUrl();
        connection.defaultQualityProfileId = 4;
        connection.defaultRootPath = u"/media/tv"_s;
        test::runTask(service.saveAPIKey(u"key"_s, connection.id));
        service.setAddSettingsSource([this] { return settings; });
    }

    platform::MemorySecretStore secrets;
    ApiKeyCache cache {ApiKeyCache::secretStoreReader(secrets)};
    platform::ManualClock clock;
    SonarrService service {secrets, cache, clock};
    test::FakeArr sonarr {test::FakeArr::Kind::sonarr, u"key"_s};
    SonarrConnection connection;
    SonarrService::AddSettings settings;
};

template<typename T>
std::optional<IntegrationError> failureOf(QCoro::Task<T> task)
{
    return test::failureOf<IntegrationError>(std::move(task));
}

QJsonObject seriesJson(qint64 id, qint64 tvdbId, std::optional<qint64> tmdbId, QString title)
{
    QJsonObject series {
        {u"id"_s, id}, {u"tvdbId"_s, tvdbId}, {u"title"_s, title}, {u"monitored"_s, true}};
    if (tmdbId)
        series.insert(u"tmdbId"_s, *tmdbId);
    return series;
}

QJsonObject lookupJson(qint64 tvdbId, qint64 tmdbId, QString title)
{
    return QJsonObject {{u"tvdbId"_s, tvdbId},
                        {u"tmdbId"_s, tmdbId},
                        {u"title"_s, title},
                        {u"titleSlug"_s, title.toLower().replace(u' ', u'-')},
                        {u"seasons"_s, QJsonArray {QJsonObject {{u"seasonNumber"_s, 1}}}}};
}

QJsonObject episodeJson(qint64 id, qint64 season, qint64 number,
                        std::optional<qint64> absolute = std::nullopt, bool hasFile = true,
                        bool monitored = true)
{
    QJsonObject episode {{u"id"_s, id},
                         {u"seriesId"_s, 7},
                         {u"seasonNumber"_s, season},
                         {u"episodeNumber"_s, number},
                         {u"hasFile"_s, hasFile},
                         {u"monitored"_s, monitored}};
    if (absolute)
        episode.insert(u"absoluteEpisodeNumber"_s, *absolute);
    return episode;
}

// `count` history records of series 7, newest first, one minute apart, the newest at 12:00 on
// 1 March 2024.
QJsonArray historyRecords(int count)
{
    const QDateTime newest(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    QJsonArray records;
    for (int i = 0; i < count; ++i)
        records.append(QJsonObject {
            {u"id"_s, i + 1},
            {u"seriesId"_s, 7},
            {u"episodeId"_s, 70},
            {u"eventType"_s, u"grabbed"_s},
            {u"date"_s, newest.addSecs(-60 * i).toString(Qt::ISODate)},
        });
    return records;
}

QDateTime minutesBeforeNewest(int minutes)
{
    return QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC).addSecs(-60 * minutes);
}

QJsonObject grabJson(qint64 id, qint64 seriesId, QString eventType, QString sourceTitle,
                     std::optional<std::pair<qint64, qint64>> episode)
{
    QJsonObject record {{u"id"_s, id},
                        {u"seriesId"_s, seriesId},
                        {u"episodeId"_s, 70},
                        {u"eventType"_s, eventType},
                        {u"date"_s, u"2024-03-01T12:00:00Z"_s},
                        {u"sourceTitle"_s, sourceTitle},
                        {u"downloadId"_s, u"DL%1"_s.arg(id)}};
    if (episode)
        record.insert(u"episode"_s,
                      QJsonObject {{u"id"_s, 70},
                                   {u"seasonNumber"_s, episode->first},
                                   {u"episodeNumber"_s, episode->second},
                                   {u"title"_s, u"Pilot"_s}});
    return record;
}

QJsonObject sentJson(test::FakeArr &sonarr, const QByteArray &method, const QString &path)
{
    const auto sent = sonarr.server().requests(method, path);
    return sent.isEmpty() ? QJsonObject() : sent.last().json().object();
}

} // namespace

class SonarrServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void identity()
    {
        Fixture f;
        QCOMPARE(f.service.serviceName(), u"Sonarr"_s);
        QCOMPARE(f.service.keyService(), u"com.kivo.sonarr"_s);
    }

    void missingKeySendsNothing()
    {
        Fixture f;
        SonarrConnection other = f.connection;
        other.id = QUuid::createUuid();
        const auto missingKey = IntegrationError(IntegrationError::Case::missingAPIKey);

        QCOMPARE(failureOf(f.service.seriesPresence(7, other)), missingKey);
        QCOMPARE(failureOf(f.service.languageProfiles(other)), missingKey);
        QCOMPARE(failureOf(f.service.history(minutesBeforeNewest(5), other)), missingKey);
        QCOMPARE(failureOf(f.service.addSeries(1, 2, other, false, true, std::nullopt, std::nullopt,
                                               false)),
                 missingKey);
        QVERIFY(f.sonarr.server().requests().isEmpty());
    }

    void seriesStatusTakesOnlyTheAskedTvdbId()
    {
        Fixture f;
        // A server that ignores the filter answers with its whole library.
        f.sonarr.server()
            .on("GET", u"/api/v3/series"_s)
            .reply(200,
                   QJsonDocument(QJsonArray {
                                     seriesJson(1, 100, 10, u"First"_s),
                                     seriesJson(2, 200, 20, u"Second"_s),
                                 })
                       .toJson());

        const std::optional<SonarrSeriesStatus> found =
            test::runTask(f.service.seriesStatus(200, f.connection));
        QVERIFY(found);
        QCOMPARE(found->sonarrId, 2);
        QCOMPARE(found->title, u"Second"_s);
        QCOMPARE(found->episodeCount, 0);
        QCOMPARE(found->status, u"unknown"_s);
        QCOMPARE(f.sonarr.server().requests().first().query.toString(), u"tvdbId=200"_s);

        QCOMPARE(test::runTask(f.service.seriesStatus(300, f.connection)), std::nullopt);
    }

    void seriesIdByTmdbId()
    {
        Fixture f;
        f.sonarr.series = QJsonArray {
            seriesJson(1, 100, std::nullopt, u"No TMDB id"_s),
            seriesJson(2, 200, 55, u"Earlier"_s),
            seriesJson(3, 300, 55, u"Later"_s),
        };
        QCOMPARE(test::runTask(f.service.seriesId(55, f.connection)), 2);
        QCOMPARE(test::runTask(f.service.seriesId(0, f.connection)), std::nullopt);
    }

    void seriesPresence_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<SonarrService::Presence>("presence");
        QTest::newRow("held") << 200 << SonarrService::Presence::present;
        QTest::newRow("404 is gone") << 404 << SonarrService::Presence::gone;
        QTest::newRow("server error says nothing") << 500 << SonarrService::Presence::unknown;
        QTest::newRow("refused key says nothing") << 401 << SonarrService::Presence::unknown;
    }

    void seriesPresence()
    {
        QFETCH(int, status);
        QFETCH(SonarrService::Presence, presence);
        Fixture f;
        f.sonarr.server().on("GET", u"/api/v3/series/7"_s).reply(status, "{}");
        QCOMPARE(test::runTask(f.service.seriesPresence(7, f.connection)), presence);
    }

    void seriesReadOfAGoneSeriesFails()
    {
        Fixture f;
        QCOMPARE(failureOf(f.service.series(7, f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
    }

    void languageProfiles()
    {
        Fixture f;
        f.sonarr.languageProfiles = {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"English"_s}}};
        const auto profiles = test::runTask(f.service.languageProfiles(f.connection));
        QVERIFY(profiles);
        QCOMPARE(profiles->size(), 1);
        QCOMPARE(profiles->first().name, u"English"_s);

        const test::LogWatch watch;
        f.sonarr.server().on("GET", u"/api/v3/languageprofile"_s).replySequence({404, 500});
        QCOMPARE(test::runTask(f.service.languageProfiles(f.connection)), std::nullopt);
        QCOMPARE(test::runTask(f.service.languageProfiles(f.connection)), std::nullopt);
        QCOMPARE(watch.lines(),
                 QStringList {u"[WARNING] Sonarr language profiles fetch returned HTTP 500"_s});

        f.sonarr.server().on("GET", u"/api/v3/languageprofile"_s).reply(200, "{\"id\": 1}");
        QCOMPARE(test::runTask(f.service.languageProfiles(f.connection)), std::nullopt);
    }

    void lookupByTmdbIdTakesTheFirstResultUnchecked()
    {
        Fixture f;
        f.sonarr.seriesLookups.insert(
            u"tmdb:55"_s, QJsonArray {lookupJson(1, 99, u"Anything"_s), lookupJson(2, 55, u"B"_s)});
        const auto found = test::runTask(f.service.lookupSeries(55, f.connection));
        QVERIFY(found);
        QCOMPARE(found->title, u"Anything"_s);

        f.sonarr.server().on("GET", u"/api/v3/series/lookup"_s).reply(401);
        QCOMPARE(test::runTask(f.service.lookupSeries(55, f.connection)), std::nullopt);
    }

    void addSeries_data()
    {
        QTest::addColumn<bool>("monitored");
        QTest::addColumn<bool>("monitorNoEpisodes");
        QTest::addColumn<QJsonObject>("addOptions");
        QTest::newRow("searched at once")
            << true << false << QJsonObject {{u"searchForMissingEpisodes"_s, true}};
        QTest::newRow("no episode monitored")
            << true << true
            << QJsonObject {{u"searchForMissingEpisodes"_s, false}, {u"monitor"_s, u"none"_s}};
        QTest::newRow("unmonitored series")
            << false << false << QJsonObject {{u"searchForMissingEpisodes"_s, false}};
    }

    void addSeries()
    {
        QFETCH(bool, monitored);
        QFETCH(bool, monitorNoEpisodes);
        QFETCH(QJsonObject, addOptions);
        Fixture f;
        f.connection.defaultLanguageProfileId = 2;
        f.settings.seriesSeasonFolders = true;
        f.sonarr.seriesLookups.insert(u"tvdb:81189"_s,
                                      QJsonArray {lookupJson(81189, 1396, u"Night Harbor"_s)});
        const test::LogWatch watch;

        const std::optional<qint64> id =
            test::runTask(f.service.addSeries(1396, 81189, f.connection, false, monitored,
                                              u"Night Harbor"_s, std::nullopt, monitorNoEpisodes));

        QCOMPARE(id, 1);
        const QJsonObject body = sentJson(f.sonarr, "POST", u"/api/v3/series"_s);
        QCOMPARE(body.value(u"addOptions"_s).toObject(), addOptions);
        QCOMPARE(body.value(u"titleSlug"_s), u"night-harbor"_s);
        QCOMPARE(body.value(u"rootFolderPath"_s), u"/media/tv"_s);
        QCOMPARE(body.value(u"path"_s), u"/media/tv/Night Harbor"_s);
        QCOMPARE(body.value(u"qualityProfileId"_s), 4);
        QCOMPARE(body.value(u"languageProfileId"_s), 2);
        QCOMPARE(body.value(u"monitored"_s), monitored);
        QCOMPARE(body.value(u"seriesType"_s), u"standard"_s);
        QCOMPARE(body.value(u"seasonFolder"_s), true);
        QVERIFY(!body.contains(u"tags"_s));
        QCOMPARE(
            f.sonarr.server().requests("GET", u"/api/v3/series/lookup"_s).first().query.toString(),
            u"term=tvdb:81189"_s);
        QCOMPARE(watch.lines().last(),
                 u"[INFO] Successfully added series (TMDb ID: 1396, TVDb ID: 81189, Sonarr ID: "
                 "1) to Sonarr as standard"_s);
    }

    void addSeriesPlacesItWhereTheRenamerFilesIt()
    {
        Fixture f;
        f.settings.animeFolder = u"/Volumes/Media/Anime/"_s;
        f.settings.animeInTitleFolders = true;
        f.sonarr.rootFolders = {QJsonObject {{u"id"_s, 1}, {u"path"_s, u"/Volumes/Media/Anime"_s}}};
        f.sonarr.seriesLookups.insert(u"tvdb:5"_s, QJsonArray {lookupJson(5, 6, u"Kōri"_s)});
        const test::LogWatch watch;

        test::runTask(
            f.service.addSeries(6, 5, f.connection, true, true, u"Kōri"_s, std::nullopt, false));

        const QJsonObject body = sentJson(f.sonarr, "POST", u"/api/v3/series"_s);
        QCOMPARE(body.value(u"rootFolderPath"_s), u"/Volumes/Media/Anime"_s);
        QCOMPARE(body.value(u"path"_s), u"/Volumes/Media/Anime/Kōri"_s);
        QCOMPARE(body.value(u"seriesType"_s), u"anime"_s);
        QVERIFY(watch.lines().contains(
            u"[INFO] Sonarr: adding 'Kōri' at /Volumes/Media/Anime/Kōri, where the renamer "
            "files it"_s));
    }

    void addSeriesAvoidsTheOtherLibrary_data()
    {
        QTest::addColumn<bool>("isAnime");
        QTest::addColumn<QString>("defaultRoot");
        QTest::addColumn<std::optional<QString>>("otherDestination");
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QString>("chosen");

        QTest::newRow("anime default root is passed over for TV")
            << false << u"/Media/My Anime"_s << std::optional<QString>()
            << QStringList {u"/Media/ANIME"_s, u"/Media/Shows"_s} << u"/Media/Shows"_s;
        QTest::newRow("TV folder with a slash is passed over for anime")
            << true << u"/Media/TV/"_s << std::optional<QString>(u"/Media/TV"_s)
            << QStringList {u"/Media/TV"_s, u"/Media/Cartoons"_s} << u"/Media/Cartoons"_s;
        QTest::newRow("default root used as configured")
            << false << u"/srv/shows"_s << std::optional<QString>(u"/srv/anime"_s) << QStringList()
            << u"/srv/shows"_s;
        QTest::newRow("no other root") << false << u"/Media/Anime"_s << std::optional<QString>()
                                       << QStringList {u"/x/anime"_s} << QString();
    }

    void addSeriesAvoidsTheOtherLibrary()
    {
        QFETCH(bool, isAnime);
        QFETCH(QString, defaultRoot);
        QFETCH(std::optional<QString>, otherDestination);
        QFETCH(QStringList, roots);
        QFETCH(QString, chosen);
        Fixture f;
        f.connection.defaultRootPath = defaultRoot;
        (isAnime ? f.settings.seriesFolder : f.settings.animeFolder) = otherDestination;
        for (const QString &root : roots)
            f.sonarr.rootFolders.append(
                QJsonObject {{u"id"_s, f.sonarr.rootFolders.size() + 1}, {u"path"_s, root}});
        f.sonarr.seriesLookups.insert(u"tvdb:5"_s, QJsonArray {lookupJson(5, 6, u"Echo"_s)});
        const test::LogWatch watch;

        auto task = f.service.addSeries(6, 5, f.connection, isAnime, true, std::nullopt,
                                        std::nullopt, false);
        if (chosen.isEmpty()) {
            QCOMPARE(failureOf(std::move(task)),
                     IntegrationError::unknown(
                         u"Sonarr has no TV root folder for 'Echo'. Add one in Sonarr or set the "
                         "app's TV destination to one of Sonarr's root folders."_s));
            QVERIFY(f.sonarr.server().requests("POST", u"/api/v3/series"_s).isEmpty());
            QCOMPARE(watch.lines().last(),
                     u"[ERROR] Sonarr: not adding 'Echo': the default root /Media/Anime is the "
                     "anime library and Sonarr has no other root folder the app could read"_s);
            return;
        }
        test::runTask(std::move(task));
        const QJsonObject body = sentJson(f.sonarr, "POST", u"/api/v3/series"_s);
        QCOMPARE(body.value(u"rootFolderPath"_s), chosen);
        QCOMPARE(body.value(u"path"_s),
                 chosen + (chosen.endsWith(u'/') ? u""_s : u"/"_s) + u"Echo"_s);
        QVERIFY(watch.lines().first().startsWith(u"[WARNING] Sonarr: adding 'Echo' at "_s));
    }

    void addSeriesTagsTheAnimePreference_data()
    {
        QTest::addColumn<bool>("isAnime");
        QTest::addColumn<std::optional<QString>>("preference");
        QTest::addColumn<QJsonValue>("tags");
        QTest::newRow("dubbed anime")
            << true << std::optional<QString>(u"dubbed"_s) << QJsonValue(QJsonArray {3, 1});
        QTest::newRow("letter case counts")
            << true << std::optional<QString>(u"Dubbed"_s) << QJsonValue(QJsonArray {3});
        QTest::newRow("TV takes no tag")
            << false << std::optional<QString>(u"subbed"_s) << QJsonValue(QJsonArray {3});
    }

    void addSeriesTagsTheAnimePreference()
    {
        QFETCH(bool, isAnime);
        QFETCH(std::optional<QString>, preference);
        QFETCH(QJsonValue, tags);
        Fixture f;
        f.connection.defaultRootPath = u"/srv/any"_s;
        QJsonObject found = lookupJson(5, 6, u"Echo"_s);
        found.insert(u"tags"_s, QJsonArray {3});
        f.sonarr.seriesLookups.insert(u"tvdb:5"_s, QJsonArray {found});

        test::runTask(f.service.addSeries(6, 5, f.connection, isAnime, true, std::nullopt,
                                          preference, false));
        QCOMPARE(sentJson(f.sonarr, "POST", u"/api/v3/series"_s).value(u"tags"_s), tags);
    }

    void addSeriesVerifiesTheTitle()
    {
        Fixture f;
        f.sonarr.seriesLookups.insert(u"tvdb:5"_s,
                                      QJsonArray {lookupJson(5, 999, u"Warden Returns"_s)});
        f.sonarr.seriesLookups.insert(
            u"tmdb:6"_s,
            QJsonArray {lookupJson(8, 1, u"The Wardens"_s), lookupJson(9, 6, u"Another Name"_s)});
        const test::LogWatch watch;

        test::runTask(
            f.service.addSeries(6, 5, f.connection, false, true, u"Warden"_s, std::nullopt, false));
        const QJsonObject body = sentJson(f.sonarr, "POST", u"/api/v3/series"_s);
        QCOMPARE(body.value(u"tvdbId"_s), 9);
        QVERIFY(watch.lines().contains(u"[INFO] TMDB fallback succeeded: 'Another Name' matches "
                                       "expected 'Warden' (tmdb:6)"_s));

        // With no candidate of the fallback either, nothing is added.
        f.sonarr.seriesLookups.remove(u"tmdb:6"_s);
        QCOMPARE(failureOf(f.service.addSeries(6, 5, f.connection, false, true, u"Warden"_s,
                                               std::nullopt, false)),
                 IntegrationError::titleMismatch(u"Warden"_s, u"Warden Returns"_s));
        QCOMPARE(f.sonarr.server().requests("POST", u"/api/v3/series"_s).size(), 1);
    }

    void addSeriesFailures()
    {
        Fixture f;
        QCOMPARE(failureOf(f.service.addSeries(6, 5, f.connection, false, true, std::nullopt,
                                               std::nullopt, false)),
                 IntegrationError::unknown(u"Series not found in Sonarr lookup"_s));

        f.sonarr.seriesLookups.insert(u"tvdb:5"_s, QJsonArray {lookupJson(5, 6, u"Echo"_s)});
        f.sonarr.series = {seriesJson(1, 5, 6, u"Echo"_s)};
        QCOMPARE(failureOf(f.service.addSeries(6, 5, f.connection, false, true, std::nullopt,
                                               std::nullopt, false)),
                 IntegrationError(IntegrationError::Case::itemAlreadyExists));

        SonarrConnection unset = f.connection;
        unset.defaultRootPath.reset();
        const qsizetype sent = f.sonarr.server().requests().size();
        QCOMPARE(failureOf(f.service.addSeries(6, 5, unset, false, true, std::nullopt, std::nullopt,
                                               false)),
                 IntegrationError(IntegrationError::Case::missingConfiguration));
        QCOMPARE(f.sonarr.server().requests().size(), sent);
    }

    void setEpisodeMonitoredKeepsUnknownMembers()
    {
        Fixture f;
        QJsonObject episode = episodeJson(70, 1, 1);
        episode.insert(u"finaleType"_s, u"season"_s);
        episode.insert(u"images"_s, QJsonArray {QJsonObject {{u"coverType"_s, u"screenshot"_s}}});
        f.sonarr.episodes = {episode};

        test::runTask(f.service.setEpisodeMonitored(70, false, f.connection));

        QJsonObject expected = episode;
        expected.insert(u"monitored"_s, false);
        QCOMPARE(sentJson(f.sonarr, "PUT", u"/api/v3/episode/70"_s), expected);
    }

    void deletedServiceWritesNothingBack()
    {
        Fixture f;
        auto *service = new SonarrService(f.secrets, f.cache, f.clock);
        f.sonarr.server()
            .on("GET", u"/api/v3/episode/70"_s)
            .reply(200, QJsonDocument(episodeJson(70, 1, 1)).toJson())
            .delay(100ms);
        const auto probe = test::start(service->setEpisodeMonitored(70, false, f.connection));
        QTRY_COMPARE(f.sonarr.server().requests().size(), 1);
        delete service;
        QTRY_VERIFY(probe->done);
        QVERIFY_THROWS_EXCEPTION(platform::HttpError, std::rethrow_exception(probe->error));
        QCOMPARE(f.sonarr.server().requests().size(), 1);
    }

    void unmonitorEpisode_data()
    {
        QTest::addColumn<QJsonArray>("episodes");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("lines");

        const QStringList notFound {u"[WARNING] [SN.3] Episode not found for unmonitor"_s};
        QTest::newRow("direct match, already unmonitored")
            << QJsonArray {episodeJson(71, 2, 13, 13, true, false)} << u"/api/v3/episode/71"_s
            << QStringList();
        QTest::newRow("absolute number in hand")
            << QJsonArray {episodeJson(72, 1, 13, 13)} << u"/api/v3/episode/72"_s
            << QStringList {u"[INFO] [SN.2] Episode matched via fallback"_s};
        QTest::newRow("absolute number without a file")
            << QJsonArray {episodeJson(73, 1, 13, 13, false)} << QString() << notFound;
        QTest::newRow("absolute number unmonitored")
            << QJsonArray {episodeJson(74, 1, 13, 13, true, false)} << QString() << notFound;
    }

    void unmonitorEpisode()
    {
        QFETCH(QJsonArray, episodes);
        QFETCH(QString, written);
        QFETCH(QStringList, lines);
        Fixture f;
        f.sonarr.episodes = episodes;
        const test::LogWatch watch;

        test::runTask(f.service.unmonitorEpisode(7, 2, 13, f.connection));

        const auto puts = f.sonarr.server().requests("PUT", u"/api/v3/episode/*"_s);
        QCOMPARE(puts.size(), written.isEmpty() ? 0 : 1);
        if (!written.isEmpty()) {
            QCOMPARE(puts.first().path, written);
            QCOMPARE(puts.first().json().object().value(u"monitored"_s), false);
        }
        QCOMPARE(watch.lines(), lines);
    }

    void missingEpisodeIsReportedOnceADay()
    {
        Fixture f;
        f.sonarr.episodes = {episodeJson(70, 1, 1)};
        const test::LogWatch watch;
        const auto misses = [&] {
            return watch.lines().filter(u"Episode not found for unmonitor"_s).size();
        };

        for (int i = 0; i < 3; ++i) {
            test::runTask(f.service.unmonitorEpisode(7, 3, 4, f.connection));
            f.clock.advance(20min);
        }
        QCOMPARE(misses(), 1);
        // Another episode is its own miss.
        test::runTask(f.service.unmonitorEpisode(8, 3, 4, f.connection));
        QCOMPARE(misses(), 2);

        f.clock.advance(24h - 60min);
        test::runTask(f.service.unmonitorEpisode(7, 3, 4, f.connection));
        QCOMPARE(misses(), 3);
        QVERIFY(f.sonarr.server().requests("PUT", u"/api/v3/episode/*"_s).isEmpty());
    }

    void unmonitorEpisodesBatch()
    {
        Fixture f;
        f.sonarr.episodes = {episodeJson(75, 1, 2), episodeJson(71, 1, 1, 1),
                             episodeJson(72, 1, 3, 3, true, false)};

        QCOMPARE(test::runTask(f.service.unmonitorEpisodes(
                     7, {{1, 2}, {1, 1}, {2, 1}, {1, 3}, {9, 9}}, f.connection)),
                 2);
        const auto puts = f.sonarr.server().requests("PUT", u"/api/v3/episode/monitor"_s);
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().json().object(),
                 (QJsonObject {{u"episodeIds"_s, QJsonArray {71, 75}}, {u"monitored"_s, false}}));

        // Nothing left to unmonitor: nothing sent.
        QCOMPARE(test::runTask(f.service.unmonitorEpisodes(7, {{1, 3}}, f.connection)), 0);
        QCOMPARE(test::runTask(f.service.unmonitorEpisodes(7, {}, f.connection)), 0);
        QCOMPARE(f.sonarr.server().requests("PUT", u"/api/v3/episode/monitor"_s).size(), 1);
        QCOMPARE(f.sonarr.server().requests("GET", u"/api/v3/episode"_s).size(), 2);
    }

    void findEpisode_data()
    {
        QTest::addColumn<QJsonArray>("episodes");
        QTest::addColumn<bool>("absoluteNumbering");
        QTest::addColumn<bool>("forUnmonitor");
        QTest::addColumn<std::optional<qint64>>("found");

        const QJsonArray seasonTwoHeld {episodeJson(1, 1, 5, 5), episodeJson(2, 2, 1, 11)};
        QTest::newRow("direct match wins over the absolute number")
            << QJsonArray {episodeJson(1, 1, 5, 5), episodeJson(2, 2, 5, 15)} << false << false
            << std::optional<qint64>(2);
        QTest::newRow("another season's episode is not taken")
            << seasonTwoHeld << false << false << std::optional<qint64>();
        QTest::newRow("absolute numbering takes it")
            << seasonTwoHeld << true << false << std::optional<qint64>(1);
        QTest::newRow("a season Sonarr lacks falls back")
            << QJsonArray {episodeJson(1, 1, 5, 5)} << false << false << std::optional<qint64>(1);
        QTest::newRow("a search takes an absolute match without a file")
            << QJsonArray {episodeJson(1, 1, 5, 5, false, false)} << true << false
            << std::optional<qint64>(1);
        QTest::newRow("unmonitoring's fallback needs a monitored file")
            << QJsonArray {episodeJson(1, 1, 5, 5, false)} << true << true
            << std::optional<qint64>();
    }

    void findEpisode()
    {
        QFETCH(QJsonArray, episodes);
        QFETCH(bool, absoluteNumbering);
        QFETCH(bool, forUnmonitor);
        QFETCH(std::optional<qint64>, found);
        const auto list = json::decode<QList<SonarrFullEpisode>>(QJsonDocument(episodes).toJson());
        const auto match = forUnmonitor
            ? SonarrService::episodeForUnmonitor(list, 2, 5)
            : SonarrService::findEpisode(2, 5, list, absoluteNumbering);
        QCOMPARE(match ? std::optional<qint64>(match->id) : std::nullopt, found);
    }

    void historyPagesBackToTheDate_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<std::optional<QDateTime>>("since");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("returned");

        QTest::newRow("no date reads one page") << 250 << std::optional<QDateTime>() << 1 << 100;
        QTest::newRow("older date stops when all records are held")
            << 250 << std::optional<QDateTime>(minutesBeforeNewest(10000)) << 3 << 250;
        QTest::newRow("ten pages at most")
            << 5000 << std::optional<QDateTime>(minutesBeforeNewest(10000)) << 10 << 1000;
        // Record 150 is 149 minutes old, record 151 150 minutes.
        QTest::newRow("date between records 150 and 151")
            << 250 << std::optional<QDateTime>(minutesBeforeNewest(149).addSecs(-30)) << 2 << 200;
    }

    void historyPagesBackToTheDate()
    {
        QFETCH(int, records);
        QFETCH(std::optional<QDateTime>, since);
        QFETCH(int, pages);
        QFETCH(int, returned);
        Fixture f;
        f.sonarr.history = historyRecords(records);

        const QList<SonarrHistoryRecord> history =
            test::runTask(f.service.history(since, f.connection));

        const auto sent = f.sonarr.server().requests("GET", u"/api/v3/history"_s);
        QCOMPARE(sent.size(), pages);
        QCOMPARE(sent.last().query.toString(),
                 u"page=%1&pageSize=100&sortKey=date&sortDirection=descending&includeSeries=true"
                 "&includeEpisode=true"_s.arg(pages));
        QCOMPARE(history.size(), returned);
        QCOMPARE(history.last().id, returned);
    }

    void historyFailureOnALaterPageDropsAll()
    {
        Fixture f;
        f.sonarr.history = historyRecords(250);
        f.sonarr.server()
            .on("GET", u"/api/v3/history"_s)
            .replySequence({{200,
                             QJsonDocument(QJsonObject {{u"page"_s, 1},
                                                        {u"pageSize"_s, 100},
                                                        {u"totalRecords"_s, 250},
                                                        {u"records"_s, historyRecords(100)}})
                                 .toJson()},
                            500});
        QCOMPARE(failureOf(f.service.history(minutesBeforeNewest(10000), f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
    }

    void grabbedEpisode()
    {
        Fixture f;
        const QString release = u"Night.Harbor.S01E02.1080p.WEB-DL-GRP"_s;
        f.sonarr.history = {
            grabJson(1, 7, u"Grabbed"_s, release, std::pair<qint64, qint64>(1, 1)),
            grabJson(2, 7, u"grabbed"_s, release, std::nullopt),
            grabJson(3, 8, u"grabbed"_s, release, std::pair<qint64, qint64>(4, 4)),
            grabJson(4, 7, u"grabbed"_s, release, std::pair<qint64, qint64>(1, 2)),
        };
        const SonarrService::GrabbedEpisodeMatch expected {1, 2, u"Pilot"_s, u"DL4"_s};

        QCOMPARE(test::runTask(f.service.grabbedEpisode(release + u".mkv"_s, 7, f.connection)),
                 expected);
        const auto asked = f.sonarr.server().requests("GET", u"/api/v3/history/series"_s);
        QCOMPARE(asked.first().query.toString(), u"seriesId=7&includeEpisode=true"_s);

        // Without the series history, the newest history of all series serves.
        f.sonarr.server().on("GET", u"/api/v3/history/series"_s).reply(404);
        QCOMPARE(test::runTask(f.service.grabbedEpisode(release + u".mkv"_s, 7, f.connection)),
                 expected);
        QCOMPARE(f.sonarr.server().requests("GET", u"/api/v3/history"_s).size(), 1);

        f.sonarr.server().on("GET", u"/api/v3/history/series"_s).reply(500);
        QCOMPARE(test::runTask(f.service.grabbedEpisode(release, 7, f.connection)), std::nullopt);
    }

    void wasEpisodeGrabbed_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<bool>("grabbed");

        const QJsonObject base {{u"episodeId"_s, 70},
                                {u"eventType"_s, u"grabbed"_s},
                                {u"date"_s, u"2024-03-01T11:59:57Z"_s}};
        QTest::newRow("three seconds early") << base << true;
        QJsonObject record = base;
        record.insert(u"date"_s, u"2024-03-01T11:59:54.5Z"_s);
        QTest::newRow("six seconds early") << record << false;
        record = base;
        record.remove(u"date"_s);
        QTest::newRow("no date") << record << false;
        record = base;
        record.insert(u"episodeId"_s, u"70"_s);
        QTest::newRow("id as text") << record << false;
        record = base;
        record.insert(u"eventType"_s, u"Grabbed"_s);
        QTest::newRow("event in another case") << record << false;
    }

    void wasEpisodeGrabbed()
    {
        QFETCH(QJsonObject, record);
        QFETCH(bool, grabbed);
        Fixture f;
        record.insert(u"seriesId"_s, 7);
        f.sonarr.history = {record};
        const QDateTime since(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
        QCOMPARE(test::runTask(f.service.wasEpisodeGrabbed(7, 70, since, f.connection)), grabbed);
    }

    void wasEpisodeGrabbedRefusesAnAnswerOfAnotherShape()
    {
        Fixture f;
        f.sonarr.server().on("GET", u"/api/v3/history/series"_s).reply(200, "[1, 2]");
        QCOMPARE(failureOf(f.service.wasEpisodeGrabbed(7, 70, QDateTime::currentDateTimeUtc(),
                                                       f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
    }

    void parseSendsTheTitleWhole()
    {
        Fixture f;
        const QString title = u"Show + Friends & Co #1 100%.S01E02"_s;
        f.sonarr.parses.insert(title,
                               QJsonObject {{u"parsedEpisodeInfo"_s,
                                             QJsonObject {{u"seriesTitle"_s, u"Show Friends"_s},
                                                          {u"seasonNumber"_s, 1},
                                                          {u"episodeNumbers"_s, QJsonArray {2}}}}});

        const std::optional<SonarrParseResult> parsed =
            test::runTask(f.service.parse(title, f.connection));
        QCOMPARE(f.sonarr.parsedTitles, QStringList {title});
        QVERIFY(parsed);
        QCOMPARE(parsed->seriesTitle, u"Show Friends"_s);
        QCOMPARE(parsed->episodeNumbers, QList<qint64> {2});
        QCOMPARE(parsed->seriesId, std::nullopt);

        f.sonarr.server().on("GET", u"/api/v3/parse"_s).reply(400, "nonsense");
        QCOMPARE(test::runTask(f.service.parse(title, f.connection)), std::nullopt);
        f.sonarr.server().on("GET", u"/api/v3/parse"_s).reply(200, "nonsense");
        QVERIFY(test::failureOf<json::DecodingError>(f.service.parse(title, f.connection)));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::SonarrServiceTest)
#include "tst_sonarrservice.moc"
