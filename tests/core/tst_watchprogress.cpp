#include "core/models/WatchProgressRecord.h"

#include <QTest>

#include <limits>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

using OptionalNumber = std::optional<qint64>;
using OptionalText = std::optional<QString>;
Q_DECLARE_METATYPE(OptionalNumber)
Q_DECLARE_METATYPE(OptionalText)

namespace {

WatchProgressRecord record(qint64 positionMs, qint64 durationMs)
{
    WatchProgressRecord progress;
    progress.positionMs = positionMs;
    progress.durationMs = durationMs;
    return progress;
}

} // namespace

class TestWatchProgress : public QObject
{
    Q_OBJECT

private slots:
    void derivedValues_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<bool>("meaningful");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<qint64>("minutes");

        constexpr qint64 lowest = std::numeric_limits<qint64>::min();
        constexpr qint64 highest = std::numeric_limits<qint64>::max();
        QTest::newRow("just short of started") << 89999LL << 0LL << false << false << 0.0 << 0LL;
        QTest::newRow("started") << 90000LL << 180000LL << true << false << 0.5 << 1LL;
        QTest::newRow("at 95 percent") << 950LL << 1000LL << false << true << 0.95 << 0LL;
        QTest::newRow("just below 95 percent") << 949LL << 1000LL << false << false << 0.949 << 0LL;
        QTest::newRow("threshold truncated") << 94LL << 99LL << false << true << 94.0 / 99 << 0LL;
        QTest::newRow("past the end") << 200000LL << 100000LL << true << true << 1.0 << 0LL;
        QTest::newRow("negative position") << -1000LL << 4000LL << false << false << -0.25 << 0LL;
        QTest::newRow("minutes round down") << 0LL << 119999LL << false << false << 0.0 << 1LL;
        QTest::newRow("no length") << 100000LL << -5LL << true << false << 0.0 << 0LL;
        QTest::newRow("far negative position")
            << lowest << highest << false << false << -1.0 << qint64(quint64(-1) / 60000);
    }
    void derivedValues()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(bool, meaningful);
        QFETCH(bool, finished);
        QFETCH(double, fraction);
        QFETCH(qint64, minutes);
        const WatchProgressRecord progress = record(position, duration);
        QCOMPARE(progress.hasMeaningfulProgress(), meaningful);
        QCOMPARE(progress.isFinished(), finished);
        QCOMPARE(progress.progressFraction(), fraction);
        QCOMPARE(progress.remainingMinutes(), minutes);
    }

    void seasonEpisodeLabel_data()
    {
        QTest::addColumn<OptionalNumber>("season");
        QTest::addColumn<OptionalNumber>("episode");
        QTest::addColumn<OptionalText>("expected");
        QTest::newRow("episode") << OptionalNumber(1) << OptionalNumber(5)
                                 << OptionalText(u"S1, E5"_s);
        QTest::newRow("no leading zeros")
            << OptionalNumber(12) << OptionalNumber(105) << OptionalText(u"S12, E105"_s);
        QTest::newRow("no season") << OptionalNumber() << OptionalNumber(5) << OptionalText();
        QTest::newRow("no episode") << OptionalNumber(1) << OptionalNumber() << OptionalText();
    }
    void seasonEpisodeLabel()
    {
        QFETCH(OptionalNumber, season);
        QFETCH(OptionalNumber, episode);
        QFETCH(OptionalText, expected);
        WatchProgressRecord progress;
        progress.seasonNumber = season;
        progress.episodeNumber = episode;
        QCOMPARE(progress.seasonEpisodeLabel(), expected);
    }

    void storedForm()
    {
        const QByteArray film = R"({"mediaType":"movie","ratingKey":"88","positionMs":120000,
            "durationMs":7200000,"title":"Alien","addedByUserId":"u2","lastWatchedAt":1700000000.5,
            "lastModified":1700000001})";
        const auto decoded = json::decode<WatchProgressRecord>(film);
        QCOMPARE(decoded.tmdbId, std::nullopt);
        QCOMPARE(decoded.seasonNumber, std::nullopt);
        QCOMPARE(decoded.lastWatchedAt, 1700000000.5);
        QCOMPARE(json::decode<WatchProgressRecord>(json::encode(decoded)), decoded);
        QVERIFY(!json::parse(json::encode(decoded)).contains(u"tmdbId"));

        WatchProgressRecord episode = decoded;
        episode.tmdbId = 1399;
        episode.seasonNumber = 3;
        episode.episodeNumber = 7;
        QCOMPARE(json::decode<WatchProgressRecord>(json::encode(episode)), episode);

        QVERIFY_THROWS_EXCEPTION(
            json::DecodingError,
            json::decode<WatchProgressRecord>(QByteArray(film).replace(R"("title":"Alien",)", "")));
        QVERIFY_THROWS_EXCEPTION(
            json::DecodingError,
            json::decode<WatchProgressRecord>(QByteArray(film).replace("120000", "120000.5")));
    }
};

QTEST_GUILESS_MAIN(TestWatchProgress)
#include "tst_watchprogress.moc"
