#include "platform/ManualClock.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"
#include "tmdb/TMDBDetailCache.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::TMDB;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr qint64 week = 604800;
constexpr qint64 MiB = 1024 * 1024;
// The writes run on a real thread; a loaded test machine can take a while.
constexpr int kWriteTimeout = 30000;

TMDBMovieDetails film(qint64 id, QString title)
{
    TMDBMovieDetails details;
    details.id = id;
    details.title = std::move(title);
    return details;
}

} // namespace

class TestTMDBDetailCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<TMDBDetailCache> cache;

    QString path(const QString &name) const { return QDir(cache->directory()).filePath(name); }

    // A file `age` seconds old by the cache's clock.
    void writeFile(const QString &name, const QByteArray &bytes, qint64 age, qint64 size = -1)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        if (size >= 0)
            QVERIFY(file.resize(size)); // sparse: sizes of megabytes cost nothing
        QVERIFY(file.flush()); // a later flush would set the time again
        QVERIFY(file.setFileTime(clock->now().addSecs(-age), QFileDevice::FileModificationTime));
    }

    QStringList files() const
    {
        // Only finished files: a write in flight shows up as a temporary "<name>.json.XXXXXX".
        QStringList names = QDir(cache->directory())
                                .entryList({u"*.json"_s}, QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    void restart() { cache = std::make_unique<TMDBDetailCache>(cache->directory(), *clock); }

private slots:
    void init()
    {
        folder = std::make_unique<TempFolder>();
        // File times are real, so the clock starts at the real time.
        clock = std::make_unique<platform::ManualClock>(QDateTime::currentDateTimeUtc());
        cache =
            std::make_unique<TMDBDetailCache>(folder->filePath(u"Caches/TMDBDetails"_s), *clock);
    }

    void cleanup() { cache.reset(); }

    void diskRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("found");

        const QByteArray matrix = R"({"id":603,"title":"The Matrix"})";
        QTest::newRow("a second short of a week") << matrix << week - 1 << true;
        QTest::newRow("exactly a week") << matrix << week << false;
        QTest::newRow("corrupt JSON") << QByteArray(R"({"id":603,"title":)") << qint64(0) << false;
        // The cache writes member names; TMDB's own spelling is not its format.
        QTest::newRow("snake_case keys")
            << QByteArray(R"({"id":603,"title":"The Matrix","original_language":3})") << qint64(0)
            << true;
    }

    void diskRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, age);
        QFETCH(bool, found);

        QVERIFY(!runTask(cache->movieDetails(603)));
        writeFile(u"movie_603.json"_s, content, age);
        const std::optional<TMDBMovieDetails> read = runTask(cache->movieDetails(603));
        QCOMPARE(read.has_value(), found);
        if (found)
            QCOMPARE(read->title, u"The Matrix"_s);
        // Reading never removes a file: that is the trim's job.
        QVERIFY(QFile::exists(path(u"movie_603.json"_s)));
    }

    // A store is readable from memory at once, and its file lets a later run read it too; films
    // and series with one id are kept apart.
    void storeReachesMemoryAndDisk()
    {
        TMDBTVDetails series;
        series.id = 10;
        series.name = u"Ten"_s;
        cache->store(film(10, u"Film Ten"_s), 10);
        cache->store(series, 10);
        QCOMPARE(runTask(cache->movieDetails(10))->title, u"Film Ten"_s);
        QCOMPARE(runTask(cache->tvDetails(10))->name, u"Ten"_s);

        QTRY_COMPARE_WITH_TIMEOUT(files(), (QStringList {u"movie_10.json"_s, u"tv_10.json"_s}),
                                  kWriteTimeout);
        restart();
        QCOMPARE(runTask(cache->movieDetails(10)), film(10, u"Film Ten"_s));
        QCOMPARE(runTask(cache->tvDetails(10)), series);
    }

    // Once read from disk a record stays in memory, whatever happens to its file.
    void diskHitFillsMemory()
    {
        writeFile(u"tv_1399.json"_s, R"({"id":1399,"name":"GoT"})", 0);
        QVERIFY(runTask(cache->tvDetails(1399)));
        QVERIFY(QFile::remove(path(u"tv_1399.json"_s)));
        QCOMPARE(runTask(cache->tvDetails(1399))->name, u"GoT"_s);
        QVERIFY(!runTask(cache->movieDetails(1399)));
    }

    // Memory keeps the 50 most recently used records and at most 10 MiB of their JSON.
    void memoryKeepsWithinItsLimits()
    {
        for (qint64 id = 1; id <= 51; ++id)
            cache->store(film(id, u"Film"_s), id);
        QTRY_COMPARE_WITH_TIMEOUT(files().size(), 51, kWriteTimeout);
        for (const QString &name : files())
            QVERIFY(QFile::remove(path(name)));
        QVERIFY(!runTask(cache->movieDetails(1)));
        QVERIFY(runTask(cache->movieDetails(2)));
        QVERIFY(runTask(cache->movieDetails(51)));

        TMDBMovieDetails large = film(100, u"Large"_s);
        large.overview = QString(6 * MiB, u'x');
        cache->store(large, 100);
        large.id = 101;
        cache->store(large, 101);
        QTRY_COMPARE_WITH_TIMEOUT(files().size(), 2, kWriteTimeout);
        for (const QString &name : files())
            QVERIFY(QFile::remove(path(name)));
        QVERIFY(!runTask(cache->movieDetails(100)));
        QVERIFY(runTask(cache->movieDetails(101)));
    }

    void isFresh_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("fresh");

        QTest::newRow("written 299 s ago") << qint64(299) << true;
        QTest::newRow("written exactly 300 s ago") << qint64(300) << false;
    }

    void isFresh()
    {
        QFETCH(qint64, age);
        QFETCH(bool, fresh);

        QVERIFY(!runTask(cache->isFresh(u"movie"_s, 603)));
        writeFile(u"movie_603.json"_s, "{}", age);
        QCOMPARE(runTask(cache->isFresh(u"movie"_s, 603)), fresh);
        QVERIFY(!runTask(cache->isFresh(u"tv"_s, 603)));
    }

    void storedCopyIsFreshOnceWritten()
    {
        cache->store(film(603, u"The Matrix"_s), 603);
        QTRY_VERIFY_WITH_TIMEOUT(runTask(cache->isFresh(u"movie"_s, 603)), kWriteTimeout);
        // The file carries the real time of its write, which may lie past the clock's start.
        clock->setNow(QDateTime::currentDateTimeUtc().addSecs(300));
        QVERIFY(!runTask(cache->isFresh(u"movie"_s, 603)));
    }

    void trim_data()
    {
        // name, size in bytes, age in seconds
        using File = std::tuple<QString, qint64, qint64>;
        QTest::addColumn<QList<File>>("before");
        QTest::addColumn<QStringList>("after");

        const qint64 half = 25 * MiB;
        QTest::newRow("a week old goes, younger stays")
            << QList<File> {{u"movie_1.json"_s, 10, week}, {u"movie_2.json"_s, 10, week - 1}}
            << QStringList {u"movie_2.json"_s};
        QTest::newRow("exactly 50 MiB stays")
            << QList<File> {{u"movie_1.json"_s, half, 20}, {u"movie_2.json"_s, half, 10}}
            << QStringList {u"movie_1.json"_s, u"movie_2.json"_s};
        QTest::newRow("one byte over: only the oldest goes")
            << QList<File> {{u"movie_1.json"_s, half, 10},
                            {u"movie_2.json"_s, half + 1, 30},
                            {u"tv_3.json"_s, 1, 20}}
            << QStringList {u"movie_1.json"_s, u"tv_3.json"_s};
        QTest::newRow("old files do not count towards the size")
            << QList<File> {{u"movie_1.json"_s, half, 10},
                            {u"movie_2.json"_s, half, 20},
                            {u".hidden"_s, half, week + 5}}
            << QStringList {u"movie_1.json"_s, u"movie_2.json"_s};
        QTest::newRow("oldest first until within the limit")
            << QList<File> {{u"a.json"_s, 20 * MiB, 40},
                            {u"b.json"_s, 20 * MiB, 30},
                            {u"c.json"_s, 20 * MiB, 20},
                            {u"d.json"_s, 20 * MiB, 10}}
            << QStringList {u"c.json"_s, u"d.json"_s};
    }

    void trim()
    {
        using File = std::tuple<QString, qint64, qint64>;
        QFETCH(QList<File>, before);
        QFETCH(QStringList, after);

        for (const auto &[name, size, age] : before)
            writeFile(name, {}, age, size);
        TMDBDetailCache::trimDiskCache(cache->directory(), clock->now());
        QCOMPARE(files(), after);
    }

    void trimOfAMissingFolderDoesNothing()
    {
        TMDBDetailCache::trimDiskCache(folder->filePath(u"absent"_s), clock->now());
        QVERIFY(!QDir(folder->filePath(u"absent"_s)).exists());
    }
};

QTEST_GUILESS_MAIN(TestTMDBDetailCache)
#include "tst_tmdbdetailcache.moc"
