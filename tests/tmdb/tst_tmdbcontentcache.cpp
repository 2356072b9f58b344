#include "core/AppLogger.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "support/LogWatch.h"
#include "support/TempFolder.h"
#include "tmdb/TMDBContentCache.h"

#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::TMDB;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

using Key = TMDBContentCache::Key;

namespace {

TMDBSearchResult row(qint64 id, QString title, std::optional<QString> language = u"en"_s)
{
    TMDBSearchResult result;
    result.id = id;
    result.title = std::move(title);
    result.originalLanguage = std::move(language);
    return result;
}

QDateTime localTime(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

} // namespace

class TestTMDBContentCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<TMDBContentCache> cache;

private slots:
    void init()
    {
        folder = std::make_unique<TempFolder>();
        clock = std::make_unique<platform::ManualClock>(localTime(10, 12, 0));
        defaults =
            std::make_unique<platform::UserDefaults>(folder->filePath(u"defaults.json"_s), *clock);
        cache = std::make_unique<TMDBContentCache>(*defaults, *clock, AppLogger::shared());
    }

    void cleanup()
    {
        cache.reset();
        defaults.reset();
    }

    // Rows without an original language never come back; the rest keep their order.
    void rowsComeBackWithTheirLanguage()
    {
        cache->save({row(1, u"Dune"_s), row(2, u"Old"_s, std::nullopt), row(3, u"Alien"_s)},
                    Key::trendingWeek);
        QCOMPARE(cache->load(Key::trendingWeek),
                 (QList<TMDBSearchResult> {row(1, u"Dune"_s), row(3, u"Alien"_s)}));
        QCOMPARE(cache->timestamp(Key::trendingWeekTimestamp), clock->now());
        QVERIFY(defaults->dataValue(u"tmdb_cache_trending_week"_s));
        QVERIFY(!cache->load(Key::trendingToday));
    }

    void unusableRowsAreNotCached_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("logged");

        QTest::newRow("empty list") << QByteArray("[]") << false;
        QTest::newRow("no row has a language")
            << QByteArray(R"([{"id":1,"title":"Old","voteCount":0,"kind":"movie"}])") << false;
        QTest::newRow("not a list of rows") << QByteArray(R"({"id":1})") << true;
    }

    void unusableRowsAreNotCached()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, logged);

        defaults->set(u"tmdb_cache_popular_on_tv"_s, stored);
        defaults->set(u"tmdb_cache_popular_on_tv_timestamp"_s, clock->now());
        const LogWatch log;
        QVERIFY(!cache->load(Key::popularOnTV));
        QCOMPARE(log.lines()
                     .filter(u"[ERROR] Failed to decode cached content for "
                             "tmdb_cache_popular_on_tv: "_s)
                     .size(),
                 logged ? 1 : 0);
        QVERIFY(!cache->status().popularOnTVFresh);
        QCOMPARE(defaults->dataValue(u"tmdb_cache_popular_on_tv"_s), stored);
    }

    void freshness_data()
    {
        QTest::addColumn<QDateTime>("saved");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("needsRefresh");
        QTest::addColumn<double>("ageHours");

        QTest::newRow("90 minutes ago, same day")
            << localTime(10, 10, 30) << localTime(10, 12, 0) << false << 1.5;
        QTest::newRow("saved 23:59, now midnight")
            << localTime(10, 23, 59) << localTime(11, 0, 0) << true << 1.0 / 60;
        QTest::newRow("saved ahead of the clock, same day")
            << localTime(10, 13, 0) << localTime(10, 12, 0) << false << -1.0;
    }

    void freshness()
    {
        QFETCH(QDateTime, saved);
        QFETCH(QDateTime, now);
        QFETCH(bool, needsRefresh);
        QFETCH(double, ageHours);

        clock->setNow(saved);
        cache->save({row(1, u"Dune"_s)}, Key::popularInTheaters);
        clock->setNow(now);
        QCOMPARE(cache->needsRefresh(Key::popularInTheatersTimestamp), needsRefresh);
        QCOMPARE(cache->status().popularInTheatersFresh, !needsRefresh);
        QVERIFY(qFuzzyCompare(*cache->cacheAgeHours(Key::popularInTheatersTimestamp), ageHours));
    }

    void timestampOfAnotherTypeCountsAsNone()
    {
        cache->save({row(1, u"Dune"_s)}, Key::trendingToday);
        defaults->set(u"tmdb_cache_trending_today_timestamp"_s, u"2026-03-10"_s);
        QVERIFY(!cache->timestamp(Key::trendingTodayTimestamp));
        QVERIFY(cache->needsRefresh(Key::trendingTodayTimestamp));
        QVERIFY(!cache->cacheAgeHours(Key::trendingTodayTimestamp));
    }

    // Rows that cannot be stored leave the old rows and their old time, so a new day still
    // fetches them again.
    void failedSaveKeepsTheOldTime()
    {
        cache->save({row(1, u"Dune"_s)}, Key::popularStreaming);
        const QDateTime firstSave = clock->now();
        clock->advance(24h);
        TMDBSearchResult broken = row(2, u"Broken"_s);
        broken.kind = static_cast<TMDBMediaKind>(7);
        const LogWatch log;
        cache->save({broken}, Key::popularStreaming);

        QCOMPARE(log.lines()
                     .filter(u"[ERROR] Failed to cache content for "
                             "tmdb_cache_popular_streaming: "_s)
                     .size(),
                 1);
        QCOMPARE(cache->timestamp(Key::popularStreamingTimestamp), firstSave);
        QVERIFY(cache->needsRefresh(Key::popularStreamingTimestamp));
        QCOMPARE(cache->load(Key::popularStreaming), QList<TMDBSearchResult> {row(1, u"Dune"_s)});
    }

    void statusAndTitlesCoverEveryRow()
    {
        cache->save({row(1, u"Dune"_s), row(2, u"Alien"_s)}, Key::trendingToday);
        clock->advance(30min);
        cache->save({row(2, u"Alien"_s), row(3, u"Heat"_s)}, Key::popularOnTV);
        cache->save({row(4, u"Old"_s, std::nullopt)}, Key::popularInTheaters);

        TMDBContentCache::Status expected;
        expected.trendingTodayFresh = true;
        expected.trendingTodayAgeHours = 0.5;
        expected.popularOnTVFresh = true;
        expected.popularOnTVAgeHours = 0.0;
        expected.popularInTheatersAgeHours = 0.0;
        QCOMPARE(cache->status(), expected);

        QStringList titles = cache->cachedTitles();
        titles.sort();
        QCOMPARE(titles, (QStringList {u"Alien"_s, u"Dune"_s, u"Heat"_s}));
    }
};

QTEST_GUILESS_MAIN(TestTMDBContentCache)
#include "tst_tmdbcontentcache.moc"
