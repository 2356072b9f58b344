#include "../search/FakeTMDBSearch.h"
#include "platform/Http.h"
#include "renamer/choice/AICallMemo.h"
#include "renamer/choice/FranchiseFilmSearch.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/StubOpenAIClient.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// Answers a query enrichment from `answers` (the query itself when it has none) and records what
// it was asked.
class EnrichingAI : public test::StubOpenAIClient
{
public:
    QHash<QString, QString> answers;
    bool fails = false;
    QStringList asked;

    QCoro::Task<QString> enrichMovieQuery(QString query, platform::CancellationToken) override
    {
        asked.append(query);
        if (fails)
            throw std::runtime_error("AI job failed");
        co_return answers.value(query, query);
    }
};

using test::FakeTMDBSearch;

const QString starlingFile = u"Starling.Movie.03.1080p.mkv"_s;
const QString starlingTitle = u"Starling Movie 3"_s;

} // namespace

class TestFranchiseFilmSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTMDBSearch> tmdb;
    std::unique_ptr<EnrichingAI> ai;
    std::unique_ptr<AICallMemo> memo;
    std::unique_ptr<FranchiseFilmSearch> search;

    std::optional<TMDBSearchResult> find(const QString &fileName, const QString &title)
    {
        ParsedInfo parsed;
        parsed.title = title;
        return test::runTask(search->searchFranchiseMovie(fileName, parsed));
    }

private slots:
    void init()
    {
        tmdb = std::make_unique<FakeTMDBSearch>();
        ai = std::make_unique<EnrichingAI>();
        memo = std::make_unique<AICallMemo>();
        search = std::make_unique<FranchiseFilmSearch>(tmdb->client(), *ai, *memo);
    }
    void cleanup()
    {
        search.reset();
        memo.reset();
        ai.reset();
        tmdb.reset();
    }
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void picksTheNumberedFilmInReleaseOrder()
    {
        tmdb->movies[u"starling movie|"_s] = {
            FakeTMDBSearch::row(3, u"Starling the Movie 3"_s, u"2003"_s),
            FakeTMDBSearch::row(9, u"Starling Tempest the Movie"_s, u"2000"_s),
            FakeTMDBSearch::row(4, u"Starling the Movie"_s),
            FakeTMDBSearch::row(1, u"Starling the Movie 1"_s, u"1998"_s),
            FakeTMDBSearch::row(2, u"Starling the Movie 2"_s, u"2001"_s),
        };
        const test::LogWatch log;
        const auto film = find(u"/downloads/"_s + starlingFile, starlingTitle);
        QVERIFY(film);
        QCOMPARE(film->id, 3);
        QCOMPARE(tmdb->searches(), QStringList {u"movie:starling movie|"_s});
        QCOMPARE(log.lines(),
                 (QStringList {
                     u"[INFO] Detected franchise movie pattern: 'Starling Movie 3', number 3."_s,
                     u"[INFO] Found 4 potential movies in the 'Starling Movie 3' franchise, "
                     u"sorted by release date."_s,
                     u"[INFO] Selecting movie #3 from franchise list: 'Starling the Movie 3'"_s,
                 }));
        QVERIFY(ai->asked.isEmpty());
    }

    void filmNumberInTheName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("number"); // 0: not taken for a numbered film
        QTest::newRow("underscore after the word") << u"Kazeno Film_7.mkv"_s << u"Kazeno"_s << 7;
        QTest::newRow("no separator") << u"Kazeno Movie03.mkv"_s << u"Kazeno"_s << 3;
        QTest::newRow("three digits") << u"Kazeno Movie 123.mkv"_s << u"Kazeno"_s << 0;
        QTest::newRow("word glued by underscore") << u"Kazeno_Film_7.mkv"_s << u"Kazeno"_s << 0;
        QTest::newRow("blank title") << starlingFile << u" \t "_s << 0;
    }
    void filmNumberInTheName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        QFETCH(int, number);
        const test::LogWatch log;
        QVERIFY(!find(fileName, title));
        if (number == 0) {
            QVERIFY(log.lines().isEmpty());
            QVERIFY(tmdb->searches().isEmpty());
        } else {
            QCOMPARE(
                log.lines().value(0),
                u"[INFO] Detected franchise movie pattern: 'Kazeno', number %1."_s.arg(number));
            QCOMPARE(tmdb->searches(),
                     (QStringList {u"movie:kazeno movie|"_s, u"movie:kazeno|"_s}));
        }
    }

    void shortListAsksTheAI_data()
    {
        QTest::addColumn<QString>("enriched");
        QTest::addColumn<bool>("directHit");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<qint64>("id"); // 0: no film
        const QString first = u"movie:starling movie|"_s;
        QTest::newRow("better text finds a film")
            << u"Starling Gate"_s << true << QStringList {first, u"movie:Starling Gate|"_s} << 77LL;
        QTest::newRow("better text finds nothing")
            << u"Starling Gate"_s << false << QStringList {first, u"movie:Starling Gate|"_s} << 0LL;
        QTest::newRow("nothing better")
            << u"starling Movie 3"_s << true << QStringList {first} << 0LL;
    }
    void shortListAsksTheAI()
    {
        QFETCH(QString, enriched);
        QFETCH(bool, directHit);
        QFETCH(QStringList, searches);
        QFETCH(qint64, id);
        // Only two of these belong to the franchise, and the file wants the third film.
        tmdb->movies[u"starling movie|"_s] = {
            FakeTMDBSearch::row(1, u"Starling the Movie 1"_s, u"1998"_s),
            FakeTMDBSearch::row(9, u"Other Starling the Movie"_s, u"2000"_s),
            FakeTMDBSearch::row(2, u"Starling the Movie 2"_s, u"2001"_s),
        };
        if (directHit)
            tmdb->movies[u"Starling Gate|"_s] = {FakeTMDBSearch::row(77, u"Gate"_s)};
        ai->answers[u"starling Movie 3"_s] = enriched;

        const test::LogWatch log;
        const auto film = find(starlingFile, starlingTitle);
        QCOMPARE(film ? film->id : 0, id);
        QCOMPARE(tmdb->searches(), searches);
        QCOMPARE(ai->asked, QStringList {u"starling Movie 3"_s});
        QVERIFY(log.lines().contains(u"[INFO] Index-based franchise match failed (2 movies found, "
                                     u"need #3). Trying AI enrichment fallback."_s));
        const QString failed =
            u"[WARNING] All franchise movie strategies failed for 'Starling Movie 3' movie #3."_s;
        QCOMPARE(log.lines().contains(failed), id == 0);
    }

    void failuresGiveNoFilm_data()
    {
        QTest::addColumn<bool>("tmdbFails");
        QTest::newRow("second search fails") << true;
        QTest::newRow("enrichment fails") << false;
    }
    void failuresGiveNoFilm()
    {
        QFETCH(bool, tmdbFails);
        if (tmdbFails)
            tmdb->failing.insert(u"movie:starling|"_s);
        ai->fails = true;
        const test::LogWatch log;
        QVERIFY(!find(starlingFile, starlingTitle));
        QCOMPARE(ai->asked.isEmpty(), tmdbFails);
        const QStringList errors = log.lines().filter(u"[ERROR] "_s);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith(
            u"[ERROR] Failed to search for franchise movie 'Starling Movie 3': "_s));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestFranchiseFilmSearch)
#include "tst_franchisefilmsearch.moc"
