#include "core/models/ArrApiModels.h"
#include "core/models/ArrConnections.h"
#include "support/Fixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray fixture(const QString &name)
{
    return test::loadFixture(u"core/arr/"_s + name);
}

QJsonObject stored(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

const QUuid kRecordId = QUuid::fromString(u"6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b"_s);

} // namespace

class TestArrModels : public QObject
{
    Q_OBJECT

private slots:
    void radarrConnectionStoredForm()
    {
        RadarrConnection radarr;
        radarr.id = kRecordId;
        radarr.name = u"Radarr"_s;
        radarr.serverURL = u"http://127.0.0.1:7878"_s;
        radarr.isConnected = true;
        radarr.smartGrabEnabled = false;
        radarr.syncMode = SyncMode::twoWay;
        radarr.lastTestDate = QDateTime::fromSecsSinceEpoch(978307200 + 100, Qt::UTC);

        const QByteArray bytes = json::encode(radarr);
        const QJsonObject object = stored(bytes);
        // The smart-grab switch keeps the key it was first stored under.
        QCOMPARE(object.value(u"multiLanguageFallbackEnabled"_s), QJsonValue(false));
        QVERIFY(!object.contains(u"smartGrabEnabled"_s));
        QCOMPARE(object.value(u"syncMode"_s).toString(), u"Two-Way (Push & Remove)"_s);
        QCOMPARE(object.value(u"lastTestDate"_s).toDouble(), 100.0);
        QCOMPARE(object.value(u"id"_s).toString(), u"6F1C2A9E-3B4D-4E5F-8A7B-9C0D1E2F3A4B"_s);
        QCOMPARE(json::decode<RadarrConnection>(bytes), radarr);

        // A record written under the field's own name does not fill it.
        const auto renamed = json::decode<RadarrConnection>(
            R"({"id":"6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b","name":"R","serverURL":"u","isConnected":false,"smartGrabEnabled":true})"_ba);
        QCOMPARE(renamed.smartGrabEnabled, std::nullopt);
        QCOMPARE(renamed.id, kRecordId);
    }

    void onlyRequiredFieldsAreWritten()
    {
        SonarrConnection sonarr;
        sonarr.id = kRecordId;
        sonarr.name = u"Sonarr"_s;
        sonarr.serverURL = u"http://nas:8989"_s;
        QCOMPARE(
            stored(json::encode(sonarr)).keys(),
            (QStringList {u"id"_s, u"isConnected"_s, u"name"_s, u"serverURL"_s, u"syncMode"_s}));

        ProwlarrConnection prowlarr {kRecordId, u"Prowlarr"_s, u"http://nas:9696"_s, false, {}};
        QCOMPARE(stored(json::encode(prowlarr)).keys(),
                 (QStringList {u"id"_s, u"isConnected"_s, u"name"_s, u"serverURL"_s}));
    }

    void sonarrConnectionRoundTrip()
    {
        SonarrConnection sonarr;
        sonarr.id = kRecordId;
        sonarr.name = u"Sonarr"_s;
        sonarr.serverURL = u"http://nas:8989"_s;
        sonarr.isConnected = true;
        sonarr.defaultQualityProfileId = 4;
        sonarr.defaultLanguageProfileId = 1;
        sonarr.defaultRootPath = u"/tv"_s;
        sonarr.syncLibraryToWatchlist = false;
        sonarr.lastTestDate = QDateTime::fromMSecsSinceEpoch(1714560000250, Qt::UTC);
        sonarr.animePreference = u"dubbed"_s;
        sonarr.monitorType = u"future"_s;
        sonarr.smartGrabEnabled = true;
        sonarr.smartGrabDelaySeconds = 900;
        sonarr.minimumSeeders = 3;
        sonarr.dubQualityEnabledByApp = true;
        QCOMPARE(json::decode<SonarrConnection>(json::encode(sonarr)), sonarr);
    }

    void storedRecordsThatDoNotDecode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failurePath"); // empty: decodes, with oneWay

        const QByteArray base =
            R"("id":"6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b","name":"S","serverURL":"u")"_ba;
        QTest::newRow("no sync mode reads as one-way")
            << "{" + base + R"(,"isConnected":true})"_ba << QString();
        QTest::newRow("null sync mode reads as one-way")
            << "{" + base + R"(,"isConnected":true,"syncMode":null})"_ba << QString();
        QTest::newRow("unknown sync mode")
            << "{" + base + R"x(,"isConnected":true,"syncMode":"one-way (push only)"})x"_ba
            << u"syncMode"_s;
        QTest::newRow("missing isConnected") << "{" + base + "}"_ba << u"isConnected"_s;
        QTest::newRow("isConnected as a number")
            << "{" + base + R"(,"isConnected":1})"_ba << u"isConnected"_s;
        QTest::newRow("id that is no UUID")
            << R"({"id":"radarr-1","name":"S","serverURL":"u","isConnected":true})"_ba << u"id"_s;
        QTest::newRow("optional of the wrong type")
            << "{" + base + R"(,"isConnected":true,"minimumSeeders":"5"})"_ba
            << u"minimumSeeders"_s;
    }

    void storedRecordsThatDoNotDecode()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failurePath);
        for (const bool radarr : {true, false}) {
            try {
                const SyncMode mode = radarr ? json::decode<RadarrConnection>(body).syncMode
                                             : json::decode<SonarrConnection>(body).syncMode;
                QVERIFY2(failurePath.isEmpty(), "the record decoded but should have failed");
                QCOMPARE(mode, SyncMode::oneWay);
            } catch (const json::DecodingError &error) {
                QVERIFY2(!failurePath.isEmpty(), error.what());
                QCOMPARE(error.path(), failurePath);
            }
        }
    }

    void animePreference_data()
    {
        QTest::addColumn<std::optional<QString>>("preference");
        QTest::addColumn<bool>("dubbed");
        QTest::newRow("dubbed in capitals") << std::optional<QString>(u"DUBBED"_s) << true;
        QTest::newRow("dubbed") << std::optional<QString>(u"dubbed"_s) << true;
        QTest::newRow("subbed") << std::optional<QString>(u"subbed"_s) << false;
        QTest::newRow("other text") << std::optional<QString>(u"dub"_s) << false;
        QTest::newRow("absent") << std::optional<QString>() << false;
    }

    void animePreference()
    {
        QFETCH(std::optional<QString>, preference);
        QFETCH(bool, dubbed);
        SonarrConnection sonarr;
        sonarr.animePreference = preference;
        QCOMPARE(sonarr.prefersDubbed(), dubbed);
    }

    void radarrLookup()
    {
        const auto movies =
            json::decode<QList<RadarrMovieLookup>>(fixture(u"radarr_movie_lookup.json"_s));
        QCOMPARE(movies.size(), 2);
        const RadarrMovieLookup &matrix = movies.at(0);
        QCOMPARE(matrix.tmdbId, 603);
        QCOMPARE(matrix.year, 1999);
        QCOMPARE(matrix.titleSlug, u"603"_s);
        QCOMPARE(matrix.images->size(), 2);
        QCOMPARE(matrix.images->at(1).url, std::nullopt);
        QCOMPARE(matrix.minimumAvailability, u"tba"_s);
        // Radarr's year 0 means it does not know the year.
        QCOMPARE(movies.at(1).year, std::nullopt);

        QVERIFY_THROWS_EXCEPTION(json::DecodingError,
                                 json::decode<RadarrMovieLookup>(R"({"title":"No id"})"_ba));
        QVERIFY_THROWS_EXCEPTION(json::DecodingError,
                                 json::decode<RadarrMovieLookup>(R"({"tmdbId":1})"_ba));
        const auto bare = json::decode<RadarrMovieLookup>(R"({"tmdbId":1,"title":"T"})"_ba);
        QCOMPARE(bare.images, std::nullopt);

        // Only the fields the lookup held and the ones filled in are sent back.
        RadarrMovieLookup toAdd = bare;
        toAdd.qualityProfileId = 4;
        toAdd.addOptions = RadarrAddOptions {true};
        QCOMPARE(toJson(toAdd, {}).toObject().keys(),
                 (QStringList {u"addOptions"_s, u"qualityProfileId"_s, u"title"_s, u"tmdbId"_s}));
        QCOMPARE(toJson(toAdd, {}).toObject().value(u"addOptions"_s).toObject(),
                 (QJsonObject {{u"searchForMovie"_s, true}}));
    }

    void sonarrLookup()
    {
        const auto series =
            json::decode<QList<SonarrSeriesLookup>>(fixture(u"sonarr_series_lookup.json"_s));
        QCOMPARE(series.size(), 1);
        const SonarrSeriesLookup &office = series.at(0);
        QCOMPARE(office.tvdbId, 73244);
        QCOMPARE(office.tmdbId, 2316);
        QCOMPARE(office.year, 2005);
        QCOMPARE(office.seriesType, u"standard"_s);
        // -1 is Sonarr's "every season"; it reads as no particular season.
        QCOMPARE(office.alternateTitles->at(0).seasonNumber, std::nullopt);
        QCOMPARE(office.alternateTitles->at(1).seasonNumber, 2);
        // Season 0 holds the specials and is a real season.
        QCOMPARE(office.seasons->at(0).seasonNumber, 0);
        QCOMPARE(office.seasons->at(2).seasonNumber, std::nullopt);
        QCOMPARE(office.seasons->at(2).monitored, true);

        QVERIFY_THROWS_EXCEPTION(json::DecodingError,
                                 json::decode<SonarrSeriesLookup>(R"({"title":"No tvdb"})"_ba));

        SonarrSeriesLookup toAdd;
        toAdd.tvdbId = 73244;
        toAdd.title = u"The Office (US)"_s;
        toAdd.addOptions = SonarrAddOptions {false, u"future"_s};
        toAdd.qualityProfileId = 4;
        const QJsonObject body = toJson(toAdd, {}).toObject();
        QVERIFY(!body.contains(u"rootFolderPath"_s));
        QVERIFY(!body.contains(u"path"_s));
        QVERIFY(!body.contains(u"monitored"_s));
        QCOMPARE(json::decode<SonarrSeriesLookup>(json::encode(toAdd)), toAdd);
    }

    void historyPages()
    {
        const auto radarr = json::decode<ArrHistoryResponse<RadarrHistoryRecord>>(
            fixture(u"radarr_history.json"_s));
        QCOMPARE(radarr.totalRecords, 2);
        QCOMPARE(radarr.records.size(), 2);
        const RadarrHistoryRecord &imported = radarr.records.at(0);
        QCOMPARE(imported.id, 55);
        QCOMPARE(imported.eventType, u"downloadFolderImported"_s);
        QCOMPARE(imported.date, u"2024-05-01T12:34:56Z"_s);
        QCOMPARE(imported.movie->tmdbId, 603);
        QCOMPARE(imported.data->importedPath, u"/movies/The Matrix (1999)/The Matrix (1999).mkv"_s);
        QCOMPARE(imported.data->droppedPath,
                 u"/downloads/The.Matrix.1999.1080p.BluRay.x264-GROUP/matrix.mkv"_s);
        const RadarrHistoryRecord &grabbed = radarr.records.at(1);
        QCOMPARE(grabbed.downloadId, std::nullopt);
        QCOMPARE(grabbed.data, (ArrImportPaths {}));
        QCOMPARE(grabbed.movie->year, std::nullopt);

        const auto sonarr = json::decode<ArrHistoryResponse<SonarrHistoryRecord>>(
            fixture(u"sonarr_history.json"_s));
        const SonarrHistoryRecord &record = sonarr.records.at(0);
        QCOMPARE(record.episodeId, 4501);
        QCOMPARE(record.episode->seasonNumber, 2);
        QCOMPARE(record.episode->title, u"The Dundies"_s);
        QCOMPARE(record.series->tvdbId, 73244);
        QCOMPARE(record.downloadId, u"ABCDEF0123456789ABCDEF0123456789ABCDEF01"_s);

        const auto empty = json::decode<ArrHistoryResponse<SonarrHistoryRecord>>(
            R"({"page":1,"pageSize":10,"totalRecords":0,"records":[]})"_ba);
        QCOMPARE(empty.records, QList<SonarrHistoryRecord> {});
        try {
            json::decode<ArrHistoryResponse<RadarrHistoryRecord>>(
                R"({"page":1,"pageSize":10,"records":[]})"_ba);
            QFAIL("a page without totalRecords decoded");
        } catch (const json::DecodingError &error) {
            QCOMPARE(error.kind(), json::DecodingError::Kind::keyNotFound);
            QCOMPARE(error.path(), u"totalRecords"_s);
        }
    }

    void serviceSettings()
    {
        const json::Value settings = json::parse(fixture(u"service_settings.json"_s));
        const auto profiles = settings.get<QList<QualityProfile>>(u"qualityProfiles");
        QCOMPARE(profiles, (QList<QualityProfile> {{4, u"HD-1080p"_s}}));
        const auto folders = settings.get<QList<RootFolder>>(u"rootFolders");
        QCOMPARE(folders.at(0).freeSpace, 512000000000);
        QCOMPARE(folders.at(1).freeSpace, std::nullopt);
        QCOMPARE(settings.get<QList<Tag>>(u"tags").at(0).label, u"kivora"_s);
        const auto indexer = settings.get<QList<ProwlarrIndexer>>(u"indexers").at(0);
        QCOMPARE(indexer.definitionName, u"exampletracker"_s);
        QCOMPARE(indexer.implementation, u"Cardigann"_s);
        QCOMPARE(indexer.enable, true);

        // A folder reported without its free space is a different value.
        const RootFolder known {1, u"/data/movies"_s, 512000000000};
        const RootFolder unknown {1, u"/data/movies"_s, std::nullopt};
        QVERIFY(known != unknown);
        QCOMPARE(QSet<RootFolder>({known, unknown, known}).size(), 2);
        QCOMPARE(QSet<QualityProfile>({{4, u"HD"_s}, {4, u"HD"_s}, {4, u"UHD"_s}}).size(), 2);
    }

    void tmdbExternalIds()
    {
        const json::DecodeOptions tmdb {.keys = json::KeyDecoding::convertFromSnakeCase};
        const auto snake = json::decode<TMDBExternalIds>(
            R"({"imdb_id":"tt2560140","tvdb_id":267440,"facebook_id":null,"wikidata_id":"Q1"})"_ba,
            tmdb);
        QCOMPARE(snake.imdbId, u"tt2560140"_s);
        QCOMPARE(snake.tvdbId, 267440);
        QCOMPARE(snake.facebookId, std::nullopt);
        const auto camel =
            json::decode<TMDBExternalIds>(R"({"imdbId":"tt2560140","tvdbId":267440})"_ba, tmdb);
        QCOMPARE(camel, (TMDBExternalIds {u"tt2560140"_s, 267440, {}, {}, {}}));
    }
};

QTEST_GUILESS_MAIN(TestArrModels)
#include "tst_arrmodels.moc"
