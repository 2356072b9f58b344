#include "core/models/TMDBError.h"
#include "renamer/choice/CandidateValidation.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

const QString allNegative =
    u"[WARNING] All candidates had negative scores. Falling back to full sorted list for "
    u"validation."_s;

// Series in which the episodes of `existing` ("id:season:episode") exist; every other lookup
// answers 404. Alternative titles come from `alternatives` by series id.
class FakeSeries final : public MatchChoiceSources
{
public:
    QStringList existing;
    QHash<qint64, QString> alternatives;
    QStringList requests;

    QCoro::Task<TMDB::TMDBEpisode> episodeDetails(qint64 seriesID, qint64 season,
                                                  qint64 episode) override
    {
        const QString key = u"%1:%2:%3"_s.arg(seriesID).arg(season).arg(episode);
        requests.append(key);
        if (!existing.contains(key))
            throw TMDB::TMDBError::requestFailed(404);
        co_return TMDB::TMDBEpisode {};
    }
    QCoro::Task<QList<TMDB::TMDBSeasonDetails>> allSeasonDetails(qint64,
                                                                 TMDB::TMDBTVDetails) override
    {
        co_return QList<TMDB::TMDBSeasonDetails> {};
    }
    QCoro::Task<TMDB::TMDBAlternativeTitles> alternativeTitles(qint64 seriesID) override
    {
        TMDB::TMDBAlternativeTitles titles;
        if (alternatives.contains(seriesID)) {
            TMDB::AlternativeTitle title;
            title.title = alternatives.value(seriesID);
            titles.results = QList<TMDB::AlternativeTitle> {title};
        }
        co_return titles;
    }
    QCoro::Task<std::optional<QString>> episodeOverview(qint64, qint64, qint64) override
    {
        co_return std::nullopt;
    }
};

ScoredCandidate scored(qint64 id, qint64 score)
{
    ScoredCandidate candidate;
    candidate.result.id = id;
    candidate.result.title = u"Series %1"_s.arg(id);
    candidate.score = score;
    return candidate;
}

ParsedInfo episodeFive(std::optional<qint64> season)
{
    ParsedInfo parsed;
    parsed.season = season;
    parsed.episode = 5;
    return parsed;
}

} // namespace

class TestCandidateValidation : public QObject
{
    Q_OBJECT

private slots:
    void validationOrder_data()
    {
        QTest::addColumn<QList<qint64>>("scores"); // of series 1, 2, ... in search order
        QTest::addColumn<QList<qint64>>("validated"); // ids, in the order they passed
        QTest::addColumn<bool>("warned");
        QTest::newRow("zero counts, negative is left out")
            << QList<qint64> {0, -50000} << QList<qint64> {1} << false;
        QTest::newRow("all negative: every one, best first")
            << QList<qint64> {-20000, -10000} << QList<qint64> {2, 1} << true;
        QTest::newRow("equal scores keep the search order")
            << QList<qint64> {100000, 250000, 250000} << QList<qint64> {2, 3, 1} << false;
        QTest::newRow("nothing scored") << QList<qint64> {} << QList<qint64> {} << true;
    }
    void validationOrder()
    {
        QFETCH(QList<qint64>, scores);
        QFETCH(QList<qint64>, validated);
        QFETCH(bool, warned);
        FakeSeries sources;
        QList<ScoredCandidate> candidates;
        for (qsizetype i = 0; i < scores.size(); ++i) {
            candidates << scored(i + 1, scores.at(i));
            sources.existing << u"%1:1:5"_s.arg(i + 1);
        }
        const test::LogWatch log;
        const QList<ValidatedCandidate> passed =
            test::runTask(validateCandidates(&sources, candidates, episodeFive(1), u"show"_s));
        QList<qint64> ids;
        for (const ValidatedCandidate &candidate : passed)
            ids << candidate.result.id;
        QCOMPARE(ids, validated);
        QCOMPARE(log.lines().contains(allNegative), warned);
    }

    void alternativeTitleLiftsANegativeScore()
    {
        FakeSeries sources;
        sources.existing = {u"1:1:5"_s, u"2:1:5"_s};
        sources.alternatives[2] = u"Shingeki: The Show"_s;
        const QList<ValidatedCandidate> passed =
            test::runTask(validateCandidates(&sources, {scored(1, 300000), scored(2, -200000)},
                                             episodeFive(1), u"shingeki the show"_s));
        QCOMPARE(passed.size(), 2);
        QCOMPARE(passed.first().result.id, 2);
        QCOMPARE(passed.first().score, 400000);
    }

    void unnamedSeasonZeroIsReadPerCandidate()
    {
        // The first series also has the episode in season 1, the second only as a special.
        FakeSeries sources;
        sources.existing = {u"1:0:5"_s, u"1:1:5"_s, u"2:0:5"_s};
        const QList<ValidatedCandidate> passed = test::runTask(validateCandidates(
            &sources, {scored(1, 20), scored(2, 10)}, episodeFive(0), u"show"_s));
        QCOMPARE(passed.size(), 2);
        QVERIFY(passed.at(0).upgradesToSeasonOne);
        QVERIFY(!passed.at(1).upgradesToSeasonOne);
        QCOMPARE(sources.requests, (QStringList {u"1:0:5"_s, u"1:1:5"_s, u"2:0:5"_s, u"2:1:5"_s}));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestCandidateValidation)
#include "tst_candidatevalidation.moc"
