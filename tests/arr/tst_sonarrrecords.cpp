#include "arr/ArrQueueRules.h"
#include "core/models/ArrApiModels.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

// Ordinary literals throughout: moc misreads raw strings holding "//" or an empty JSON string.
namespace {

SonarrRelease release(const QByteArray &json)
{
    return SonarrRelease::fromJson(QJsonDocument::fromJson(json).object());
}

std::optional<SonarrParseResult> parse(const QByteArray &json)
{
    return SonarrParseResult::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

class SonarrRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void seriesAndStatus()
    {
        const auto series = json::decode<SonarrSeries>(
            "{\"id\":5,\"tvdbId\":81189,\"title\":\"Show\",\"monitored\":true,\"year\":0,"
            "\"images\":[{\"coverType\":\"banner\",\"remoteUrl\":\"https://x/t/p/original/"
            "banner.jpg\"},"
            "{\"coverType\":\"poster\",\"remoteUrl\":\"https://image.tmdb.org/t/p/original/"
            "abc.jpg\"}]}");
        QCOMPARE(series.tmdbId, std::nullopt);
        QCOMPARE(series.year, std::nullopt);
        QCOMPARE(series.posterPath(), u"/abc.jpg"_s);
        const SonarrSeriesStatus status = SonarrSeriesStatus::from(series, 81189);
        QCOMPARE(status.status, u"unknown"_s);
        QCOMPARE(status.episodeFileCount, 0);
        QCOMPARE(status.sonarrId, 5);

        QVERIFY_THROWS_EXCEPTION(
            json::DecodingError,
            json::decode<SonarrSeries>("{\"id\":5,\"tvdbId\":1,\"title\":\"S\"}"));
        const auto noRemote = json::decode<SonarrSeries>(
            "{\"id\":5,\"tvdbId\":1,\"title\":\"S\",\"monitored\":false,\"images\":[{\"coverType\":"
            "\"poster\",\"url\":\"/a\"},"
            "{\"coverType\":\"poster\",\"remoteUrl\":\"https://x/original/b.jpg\"}]}");
        QCOMPARE(noRemote.posterPath(), std::nullopt);
    }

    void queueRows()
    {
        QVERIFY_THROWS_EXCEPTION(json::DecodingError,
                                 json::decode<SonarrQueueResponse>("{\"records\":[]}"));
        const auto page = json::decode<SonarrQueueResponse>(
            "{\"totalRecords\":3,\"records\":["
            "{\"id\":1,\"size\":0,\"sizeleft\":0,\"episode\":{\"seasonNumber\":1,\"episodeNumber\":"
            "5}},"
            "{\"id\":2,\"size\":1000,\"sizeleft\":1200,\"episode\":{\"seasonNumber\":123,"
            "\"episodeNumber\":4}},"
            "{\"id\":3,\"size\":1000,\"sizeleft\":-5,\"downloadId\":\"D\",\"trackedDownloadState\":"
            "\"importPending\"}]}");
        QCOMPARE(page.records[0].progress(), 0.0);
        QCOMPARE(page.records[0].episodeTag(), u"S01E05"_s);
        QCOMPARE(page.records[1].progress(), 0.0);
        QCOMPARE(page.records[1].episodeTag(), u"S123E04"_s);
        QCOMPARE(page.records[2].progress(), 1.0);
        QCOMPARE(page.records[2].episodeTag(), std::nullopt);
        // The shared rules read Sonarr rows as they read Radarr rows.
        QVERIFY(isBeingImported(page.records[2]));
        QVERIFY(mayShareDownload(page.records[2], page.records, false));
        QVERIFY(!mayShareDownload(page.records[2], page.records, true));
    }

    void releasesAreReadLeniently()
    {
        const SonarrRelease read =
            release("{\"size\":1500000000.7,\"rejections\":[{\"reason\":\"Existing file\"},"
                    "{\"id\":1}],\"infoHash\":\"\",\"fullSeason\":true,"
                    "\"seasonNumber\":2,\"guid\":\"g\"}");
        QCOMPARE(read.size, qint64(1500000000));
        QCOMPARE(read.rejectionReasons, QStringList {u"Existing file"_s});
        QCOMPARE(read.infoHash, std::nullopt);
        QVERIFY(!read.rejected);
        QVERIFY(read.fullSeason);
        QCOMPARE(read.seasonNumber, 2);
        QCOMPARE(read.guid, u"g"_s);
        QCOMPARE(release("{\"seasonNumber\":-1,\"infoHash\":\"abc\"}").seasonNumber, std::nullopt);
        QCOMPARE(release("{\"infoHash\":\"abc\"}").infoHash, u"abc"_s);
    }

    void parseAnswers()
    {
        const auto full = parse(
            "{\"series\":{\"id\":9,\"tmdbId\":42},\"parsedEpisodeInfo\":{\"seriesTitle\":\"Show\","
            "\"seasonNumber\":1,\"episodeNumbers\":[2,3],\"isAbsoluteNumbering\":true}}");
        QVERIFY(full);
        QCOMPARE(full->seriesId, 9);
        QCOMPARE(full->seriesTmdbId, 42);
        QCOMPARE(full->episodeNumbers, (QList<qint64> {2, 3}));
        QCOMPARE(full->absoluteEpisodeNumbers, QList<qint64>());
        QVERIFY(full->isAbsoluteNumbering);
        QCOMPARE(parse("{\"parsedEpisodeInfo\":{\"seasonNumber\":1}}"), std::nullopt);
        QCOMPARE(parse("{\"series\":{\"id\":9}}"), std::nullopt);
        QVERIFY(parse("{\"series\":{\"id\":9},\"parsedEpisodeInfo\":{}}"));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::SonarrRecordsTest)
#include "tst_sonarrrecords.moc"
