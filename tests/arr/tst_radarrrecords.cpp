#include "core/models/ArrApiModels.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

RadarrRelease release(const QByteArray &json)
{
    return RadarrRelease::fromJson(QJsonDocument::fromJson(json).object());
}

QDateTime utc(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::utc());
}

} // namespace

class RadarrRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void movieDecodesStrictly()
    {
        const QByteArray film =
            R"({"id":3,"tmdbId":603,"title":"Film","year":0,"hasFile":true,"isAvailable":true,"monitored":false,)"
            R"("status":"released","originalLanguage":{"id":1,"name":"English"},"unknown":[1]})";
        const auto movie = json::decode<RadarrMovie>(film);
        QCOMPARE(movie.year, std::nullopt);
        QCOMPARE(movie.originalLanguage->name, u"English"_s);
        QVERIFY_THROWS_EXCEPTION(
            json::DecodingError,
            json::decode<RadarrMovie>(R"({"id":3,"tmdbId":603,"title":"Film"})"));
        QVERIFY_THROWS_EXCEPTION(
            json::DecodingError,
            json::decode<RadarrMovie>(QByteArray(film).replace("\"year\":0", "\"year\":\"x\"")));
    }

    void expectedReleaseDate_data()
    {
        QTest::addColumn<QByteArray>("dates");
        QTest::addColumn<std::optional<QDateTime>>("expected");

        QTest::newRow("release date wins over an earlier digital one") << QByteArray(
            R"("releaseDate":"2024-07-01T00:00:00Z","digitalRelease":"2024-05-01T00:00:00Z")")
                                                                       << std::optional<QDateTime>(
                                                                              utc(2024, 7, 1));
        QTest::newRow("earlier of digital and physical") << QByteArray(
            R"("digitalRelease":"2024-06-01T00:00:00Z","physicalRelease":"2024-05-01T00:00:00.000Z")")
                                                         << std::optional<QDateTime>(
                                                                utc(2024, 5, 1));
        QTest::newRow("date-only texts and empty ones") << QByteArray(
            R"("releaseDate":"2024-06-01","digitalRelease":"","physicalRelease":"2024-05-01")")
                                                        << std::optional<QDateTime>();
    }

    void expectedReleaseDate()
    {
        QFETCH(QByteArray, dates);
        QFETCH(std::optional<QDateTime>, expected);
        const auto movie = json::decode<RadarrMovie>(
            R"({"id":1,"tmdbId":2,"title":"F","hasFile":false,"isAvailable":false,"monitored":true,"status":"x",)"
            + dates + "}");
        QCOMPARE(movie.expectedReleaseDate(), expected);
    }

    void releaseReadsEachFieldOnItsOwn()
    {
        const RadarrRelease full = release(
            R"({"guid":"g","title":"T","indexer":"Idx","indexerId":4,"seeders":12.5,"customFormatScore":-100,)"
            R"("size":1500000000.7,"rejected":true,"rejections":[{"reason":"a"},{"other":1},{"reason":"b"}],)"
            R"("languages":[{"name":"English"},{"id":2}],"quality":{"quality":{"name":"Bluray-1080p"}},)"
            R"("customFormats":[{"name":"x"}]})");
        QCOMPARE(full.guid, u"g"_s);
        QCOMPARE(full.indexerId, 4);
        QCOMPARE(full.seeders, std::nullopt);
        QCOMPARE(full.customFormatScore, -100);
        QCOMPARE(full.size, qint64(1500000000));
        QVERIFY(full.rejected);
        QCOMPARE(full.rejectionReasons, (QStringList {u"a"_s, u"b"_s}));
        QCOMPARE(full.languageNames, QStringList {u"English"_s});
        QCOMPARE(full.qualityName, u"Bluray-1080p"_s);
        QCOMPARE(full.customFormatNames, QStringList {u"x"_s});

        QCOMPARE(release(R"({"rejections":["one","two"]})").rejectionReasons,
                 (QStringList {u"one"_s, u"two"_s}));
        QCOMPARE(release(R"({"rejections":"one"})").rejectionReasons, QStringList());
        QCOMPARE(release(R"({"languages":["English"]})").languageNames, QStringList());
        QCOMPARE(release(R"({"size":"1500"})").size, std::nullopt);
        QCOMPARE(release(R"({"quality":{"name":"x"}})").qualityName, std::nullopt);
        QCOMPARE(release("{}"), RadarrRelease());
    }

    void languageCodes()
    {
        QCOMPARE(isoLanguageCode(u"English"_s), u"en"_s);
        QCOMPARE(isoLanguageCode(u"jAPANESE"_s), u"ja"_s);
        QCOMPARE(isoLanguageCode(QString()), std::nullopt);
        QCOMPARE(isoLanguageCode(u"Klingonese"_s), std::nullopt);
        QCOMPARE(isoLanguageCode(std::nullopt), std::nullopt);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::RadarrRecordsTest)
#include "tst_radarrrecords.moc"
