#include "platform/ManualClock.h"
#include "renamer/processing/DedupCache.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {

namespace {

QUrl fileAt(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class TestDedupCache : public QObject
{
    Q_OBJECT

private slots:
    void placedFilesSurviveARestart()
    {
        test::TempFolder folder;
        platform::ManualClock clock;
        const QString path = folder.filePath(u"KivoraAI/dedup-cache.json"_s);
        {
            DedupCache cache(path, {}, clock);
            cache.recordProcessed(fileAt(u"/library/Film (2020)/Film (2020).mkv"_s),
                                  fileAt(u"/downloads/film.mkv"_s));
        }
        DedupCache cache(path, {fileAt(u"/library/Show/Show - S01E01.mkv"_s)}, clock);
        QVERIFY(cache.shouldSkip(fileAt(u"/library/./Film (2020)/Film (2020).mkv"_s)));
        QVERIFY(cache.shouldSkip(fileAt(u"/library/Show/Show - S01E01.mkv"_s)));
        // Sources handled in an earlier run may come back as new downloads.
        QVERIFY(!cache.shouldSkip(fileAt(u"/downloads/film.mkv"_s)));
    }

    void capDropsTheOldestPath()
    {
        test::TempFolder folder;
        platform::ManualClock clock;
        const QString path = folder.filePath(u"dedup-cache.json"_s);
        QStringList stored;
        for (int i = 0; i < DedupCache::maxOutputPaths; ++i)
            stored.append(u"/library/%1.mkv"_s.arg(i));
        writeFile(
            path,
            json::encode(QJsonObject {{u"outputPaths"_s, QJsonArray::fromStringList(stored)}}));
        {
            DedupCache cache(path, {}, clock);
            // A path already known is neither moved nor counted again.
            cache.recordProcessed(fileAt(u"/library/0.mkv"_s), std::nullopt);
            QCOMPARE(cache.outputPaths().first(), u"/library/0.mkv"_s);
            cache.recordProcessed(fileAt(u"/library/new.mkv"_s), std::nullopt);
        }
        DedupCache cache(path, {}, clock);
        QCOMPARE(cache.outputPaths().size(), DedupCache::maxOutputPaths);
        QCOMPARE(cache.outputPaths().first(), u"/library/1.mkv"_s);
        QCOMPARE(cache.outputPaths().last(), u"/library/new.mkv"_s);
        QVERIFY(!cache.shouldSkip(fileAt(u"/library/0.mkv"_s)));
    }

    void skipRules_data()
    {
        QTest::addColumn<QString>("met");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("renamed file at its new place") << u"/library/Film.mkv"_s << true;
        QTest::newRow("a new file at the renamed source's path")
            << u"/downloads/film.mkv"_s << true;
        QTest::newRow("the same source through a dot-dot") << u"/downloads/x/../film.mkv"_s << true;
        QTest::newRow("name only of a renamed file") << u"/elsewhere/Film.mkv"_s << false;
        QTest::newRow("an unknown file") << u"/downloads/other.mkv"_s << false;
    }
    void skipRules()
    {
        QFETCH(QString, met);
        QFETCH(bool, skipped);
        test::TempFolder folder;
        platform::ManualClock clock;
        DedupCache cache(folder.filePath(u"dedup-cache.json"_s), {}, clock);
        cache.recordProcessed(fileAt(u"/library/Film.mkv"_s), fileAt(u"/downloads/film.mkv"_s));
        QCOMPARE(cache.shouldSkip(fileAt(met)), skipped);
    }

    void marksAreTakenOnceAndCanBeForgotten()
    {
        test::TempFolder folder;
        platform::ManualClock clock;
        DedupCache cache(folder.filePath(u"dedup.json"_s), {}, clock);
        const QUrl source = fileAt(u"/downloads/show.s01e01.mkv"_s);

        QVERIFY(cache.markProcessed(source));
        QVERIFY(!cache.markProcessed(source));
        QVERIFY(cache.shouldSkip(fileAt(u"/downloads/./show.s01e01.mkv"_s)));

        cache.forgetProcessed(source);
        QVERIFY(!cache.shouldSkip(source));
        QVERIFY(cache.markProcessed(source));
        // Marks belong to this run only: nothing is scheduled for the file.
        clock.advance(2s);
        QVERIFY(!QFile::exists(folder.filePath(u"dedup.json"_s)));
    }

    void olderNamesAreMigratedToPaths()
    {
        test::TempFolder folder;
        platform::ManualClock clock;
        const QString path = folder.filePath(u"dedup-cache.json"_s);
        writeFile(path, R"({"outputFilenames":["Old.mkv","Other.mkv"]})");
        {
            DedupCache cache(path, {}, clock);
            QVERIFY(cache.shouldSkip(fileAt(u"/library/Old.mkv"_s)));
            QCOMPARE(cache.legacyNames(), QSet<QString> {u"Other.mkv"_s});
            QCOMPARE(cache.outputPaths(), QStringList {u"/library/Old.mkv"_s});
            // Now known by path only: the same name elsewhere is a new file.
            QVERIFY(!cache.shouldSkip(fileAt(u"/downloads/Old.mkv"_s)));
            clock.advance(1s);
        }
        // The write stored the 30-day expiry the names were given at load.
        const auto stored = json::parse(readAll(path));
        QCOMPARE(stored.get<QDateTime>(u"legacyExpiry"), clock.now().addSecs(30 * 24 * 3600 - 1));

        clock.advance(std::chrono::hours(30 * 24));
        DedupCache cache(path, {}, clock);
        QVERIFY(cache.legacyNames().isEmpty());
        QVERIFY(!cache.shouldSkip(fileAt(u"/library/Other.mkv"_s)));
        cache.recordProcessed(fileAt(u"/library/New.mkv"_s), std::nullopt);
        cache.flush();
        QCOMPARE(readAll(path), R"({"outputPaths":["/library/Old.mkv","/library/New.mkv"]})");
    }

    void unreadableFileStartsFromTheHistory_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("not JSON") << QByteArray("{\"outputPaths\":[");
        QTest::newRow("not an object") << QByteArray("[\"/library/a.mkv\"]");
        QTest::newRow("paths of the wrong type")
            << QByteArray(R"({"outputPaths":"/library/a.mkv"})");
    }
    void unreadableFileStartsFromTheHistory()
    {
        QFETCH(QByteArray, contents);
        test::TempFolder folder;
        platform::ManualClock clock;
        const QString path = folder.filePath(u"dedup-cache.json"_s);
        writeFile(path, contents);
        {
            DedupCache cache(path, {fileAt(u"/library/b.mkv"_s)}, clock);
            QCOMPARE(cache.outputPaths(), QStringList {u"/library/b.mkv"_s});
            cache.recordProcessed(fileAt(u"/library/c.mkv"_s), std::nullopt);
        }
        // The damaged file was kept aside before the new one was written.
        const QStringList aside =
            QDir(folder.path()).entryList({u"dedup-cache.json.corrupt-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(folder.filePath(aside.first())), contents);
        QCOMPARE(json::parse(readAll(path)).get<QStringList>(u"outputPaths").size(), 2);
    }

    void writesOnceASecondAfterTheLastChange()
    {
        test::TempFolder folder;
        platform::ManualClock clock;
        const QString path = folder.filePath(u"dedup-cache.json"_s);
        DedupCache cache(path, {}, clock);
        for (int i = 0; i < 3; ++i) {
            cache.recordProcessed(fileAt(u"/library/%1.mkv"_s.arg(i)), std::nullopt);
            clock.advance(400ms);
        }
        QVERIFY(!QFile::exists(path));
        clock.advance(500ms);
        QVERIFY(!QFile::exists(path));
        clock.advance(100ms);
        QCOMPARE(json::parse(readAll(path)).get<QStringList>(u"outputPaths").size(), 3);
    }

    void flushWritesAtOnce()
    {
        test::TempFolder folder;
        platform::ManualClock clock;
        const QString path = folder.filePath(u"dedup-cache.json"_s);
        DedupCache cache(path, {}, clock);
        cache.flush();
        QVERIFY(!QFile::exists(path));
        cache.recordProcessed(fileAt(u"/library/a.mkv"_s), std::nullopt);
        cache.flush();
        QCOMPARE(readAll(path), R"({"outputPaths":["/library/a.mkv"]})");
        QFile::remove(path);
        // The debounced write was called off.
        clock.advance(2s);
        QVERIFY(!QFile::exists(path));
    }

    void waitersResumeWhenSeedingCompletes()
    {
        test::TempFolder folder;
        platform::ManualClock clock;
        const test::LogWatch log;
        DedupCache cache(folder.filePath(u"dedup-cache.json"_s), {fileAt(u"/library/a.mkv"_s)},
                         clock);
        QVERIFY(!cache.isSeedingComplete());
        const auto first = test::start(cache.waitForSeeding());
        const auto second = test::start(cache.waitForSeeding());
        QVERIFY(!first->done);
        QTRY_VERIFY(first->done && second->done);
        QVERIFY(log.lines().contains(
            u"[INFO] Dedup seeding complete: 1 output paths, 0 output names from an older cache"_s));
        test::runTask(cache.waitForSeeding());
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestDedupCache)
#include "tst_dedupcache.moc"
