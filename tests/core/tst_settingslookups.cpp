#include "core/settings/CleanupExtensions.h"
#include "core/settings/DeviceStateLookups.h"
#include "core/settings/PathCoverage.h"
#include "core/settings/SkipKeywords.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

namespace {

class FakeDeviceState final : public DeviceStateAccess
{
public:
    QSet<QString> dismissed;
    QHash<QString, SourceAttribution> pending;
    int prunes = 0;
    int stores = 0;

    QSet<QString> dismissedKeys() const override { return dismissed; }
    QHash<QString, SourceAttribution> prunePendingSourceAttributions() override
    {
        ++prunes;
        return pending;
    }
    void setPendingSourceAttributions(const QHash<QString, SourceAttribution> &value) override
    {
        ++stores;
        pending = value;
    }
    void setLastEnforcedAnimePreference(const QString &) override { }
};

} // namespace

class TestSettingsLookups : public QObject
{
    Q_OBJECT

private slots:
    void skipKeywordMatcher_data()
    {
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("match");
        const QStringList required = requiredSkipKeywords();
        QTest::newRow("keyword followed by digits")
            << required << u"/dl/ep01-ncop12.mkv"_s << u"ncop"_s;
        QTest::newRow("keyword inside a longer word")
            << required << u"/dl/ncopies.mkv"_s << QString();
        QTest::newRow("letter case of the name")
            << QStringList {u"sample"_s} << u"/dl/Movie.Sample.mkv"_s << u"sample"_s;
        QTest::newRow("keyword returned as written")
            << QStringList {u"Trailer"_s} << u"/dl/Film.trailer.mp4"_s << u"Trailer"_s;
        QTest::newRow("only the extension matches")
            << QStringList {u"mkv"_s} << u"/dl/movie.mkv"_s << QString();
        QTest::newRow("folder name does not count")
            << QStringList {u"sample"_s} << u"/dl/sample/movie.mkv"_s << QString();
        QTest::newRow("regex characters are literal")
            << QStringList {u"c++"_s, u"behind.scenes"_s} << u"/dl/film behindXscenes.mkv"_s
            << QString();
        QTest::newRow("first keyword of the list wins")
            << QStringList {u"trailer"_s, u"sample"_s} << u"/dl/sample.trailer.mkv"_s
            << u"trailer"_s;
    }
    void skipKeywordMatcher()
    {
        QFETCH(QStringList, keywords);
        QFETCH(QString, file);
        QFETCH(QString, match);
        QCOMPARE(matchingSkipKeyword(keywords, file).value_or(QString()), match);
    }

    // Files are sorted on worker threads, each with keywords the cache has not seen yet.
    void skipKeywordMatcherOnManyThreads()
    {
        std::atomic<int> wrong = 0;
        std::vector<std::thread> workers;
        for (int t = 0; t < 8; ++t) {
            workers.emplace_back([t, &wrong] {
                for (int i = 0; i < 400; ++i) {
                    const QString keyword = u"t%1k%2"_s.arg(t).arg(i);
                    const QString file = u"/dl/film."_s + keyword + u".mkv"_s;
                    if (matchingSkipKeyword({u"sample"_s, keyword}, file) != keyword)
                        ++wrong;
                }
            });
        }
        for (std::thread &worker : workers)
            worker.join();
        QCOMPARE(wrong.load(), 0);
    }

    void activeCleanupExtensions()
    {
        const auto active =
            kivora::activeCleanupExtensions({{u"nfo"_s, false}, {u"txt"_s, true}}, {u"LOG"_s});
        QCOMPARE(active.size(), 21);
        QVERIFY(!active.contains(u"nfo"_s));
        QVERIFY(active.contains(u"txt"_s));
        QVERIFY(active.contains(u"scr"_s));
        QVERIFY(active.contains(u"log"_s));
    }

    void pathCoverage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("covered");
        QTest::newRow("the folder itself") << u"/media/movies"_s << u"/media/movies/"_s << true;
        QTest::newRow("a file inside") << u"/media/movies/a.mkv"_s << u"/media/movies"_s << true;
        QTest::newRow("a sibling with the same prefix")
            << u"/Volumes/Media2/film.mkv"_s << u"/Volumes/Media"_s << false;
        QTest::newRow("letter case counts")
            << u"/media/Movies/a.mkv"_s << u"/media/movies"_s << false;
        QTest::newRow("decomposed path, precomposed folder")
            << u"/media/Cafe\u0301/a.mkv"_s << u"/media/Caf\u00e9"_s << true;
        QTest::newRow("the root covers everything") << u"/a.mkv"_s << u"/"_s << true;
        QTest::newRow("climbing out with ..")
            << u"/media/movies/../../etc/passwd"_s << u"/media/movies"_s << false;
        QTest::newRow("climbing out to a sibling with the same prefix")
            << u"/media/movies/../movies2/a.mkv"_s << u"/media/movies"_s << false;
        QTest::newRow(".. that stays inside")
            << u"/media/movies/extras/../a.mkv"_s << u"/media/movies"_s << true;
        QTest::newRow("dots and doubled slashes inside")
            << u"/media//movies/./a.mkv"_s << u"/media/movies"_s << true;
        QTest::newRow("relative path in a relative folder")
            << u"media/movies/a.mkv"_s << u"media/movies"_s << false;
    }
    void pathCoverage()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, covered);
        QCOMPARE(isPath(path, QUrl::fromLocalFile(folder)), covered);
    }

    void dismissedKeyNamesTheSeries()
    {
        FakeDeviceState state;
        state.dismissed = {u"tvdb:81189:missing-s02"_s};
        QVERIFY(isDismissed(state, 81189, u"missing-s02"_s));
        QVERIFY(!isDismissed(state, 8118, u"missing-s02"_s));
    }

    void sourceAttributionIsTakenOnce()
    {
        FakeDeviceState state;
        state.pending.insert(u"603:movie"_s, {u"household"_s, QDateTime::currentDateTimeUtc()});
        state.pending.insert(u"1399:tv"_s, {u"discover"_s, QDateTime::currentDateTimeUtc()});
        QCOMPARE(pendingSourceAttribution(state, 603, u"movie"_s), u"household"_s);
        QCOMPARE(pendingSourceAttribution(state, 603, u"movie"_s), std::nullopt);
        QCOMPARE(state.stores, 1);
        QCOMPARE(state.pending.keys(), QList {u"1399:tv"_s});
    }
};

QTEST_GUILESS_MAIN(TestSettingsLookups)
#include "tst_settingslookups.moc"
