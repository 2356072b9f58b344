#include "core/models/TMDBError.h"
#include "platform/ManualClock.h"
#include "renamer/engine/SeasonDetailsGroup.h"
#include "support/TaskProbe.h"

#include <QHash>
#include <QTest>

using namespace kivora;
using namespace kivora::TMDB;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// Season requests that answer after the delay the test gives each season, or fail then.
struct ScriptedSeasons
{
    platform::ManualClock clock;
    QHash<qint64, std::chrono::seconds> delays;
    QSet<qint64> failing;
    QList<qint64> asked;

    static QCoro::Task<TMDBSeasonDetails>
    answerLater(platform::Clock *clock, std::chrono::seconds delay, bool fails, qint64 season)
    {
        co_await clock->sleep(delay);
        if (fails)
            throw TMDBError::requestFailed(503, u"busy"_s);
        TMDBSeasonDetails details;
        details.seasonNumber = season;
        co_return details;
    }

    SeasonDetailsFetch fetch()
    {
        return [this](qint64 season) {
            asked << season;
            return answerLater(&clock, delays.value(season, 1s), failing.contains(season), season);
        };
    }
};

QList<TMDBTVDetails::Season> seasons(const QList<std::optional<qint64>> &numbers)
{
    QList<TMDBTVDetails::Season> list;
    for (const std::optional<qint64> &number : numbers) {
        TMDBTVDetails::Season season;
        season.seasonNumber = number;
        list << season;
    }
    return list;
}

QList<qint64> numbersOf(const QList<TMDBSeasonDetails> &details)
{
    QList<qint64> numbers;
    for (const TMDBSeasonDetails &season : details)
        numbers << season.seasonNumber.value_or(-1);
    return numbers;
}

} // namespace

class TestSeasonDetailsGroup : public QObject
{
    Q_OBJECT

private slots:
    void answersInArrivalOrder()
    {
        ScriptedSeasons script;
        script.delays = {{0, 2s}, {1, 3s}, {2, 1s}};
        const auto probe =
            test::start(fetchSeasonDetailsGroup(seasons({0, std::nullopt, 1, 2}), script.fetch()));
        // Every numbered season, the specials included, is asked before any answer.
        QCOMPARE(script.asked, (QList<qint64> {0, 1, 2}));
        script.clock.advance(2s);
        QVERIFY(!probe->done);
        script.clock.advance(1s);
        QVERIFY(probe->done);
        QCOMPARE(numbersOf(*probe->value), (QList<qint64> {2, 0, 1}));
    }

    void firstFailureFailsTheGroup()
    {
        ScriptedSeasons script;
        script.delays = {{1, 1s}, {2, 5s}, {3, 2s}};
        script.failing = {3};
        const auto probe = test::start(fetchSeasonDetailsGroup(seasons({1, 2, 3}), script.fetch()));
        script.clock.advance(2s);
        QVERIFY(probe->done); // without waiting for season 2
        QVERIFY(!probe->value);
        QCOMPARE(test::errorOf<TMDBError>(*probe)->statusCode(), std::optional<int>(503));
        script.clock.advance(3s); // a late answer changes nothing
    }

    void nothingToAsk()
    {
        ScriptedSeasons script;
        const auto probe =
            test::start(fetchSeasonDetailsGroup(seasons({std::nullopt}), script.fetch()));
        QVERIFY(probe->done);
        QVERIFY(probe->value->isEmpty());
        QVERIFY(script.asked.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSeasonDetailsGroup)
#include "tst_seasondetailsgroup.moc"
