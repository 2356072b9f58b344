#include "SeriesDetails.h"
#include "renamer/scoring/CandidateScoring.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

using OptionalAudio = std::optional<AudioTrackLanguages>;
using OptionalText = std::optional<QString>;
using OptionalId = std::optional<qint64>;

namespace {

class FakeSources final : public CandidateScoringSources
{
public:
    QCoro::Task<TMDB::TMDBTVDetails> tvDetails(qint64 seriesID) override
    {
        askedDetails.append(seriesID);
        if (failing.contains(seriesID))
            throw std::runtime_error("proxy answered 503");
        co_return details.value(seriesID);
    }
    QCoro::Task<bool> needsSeasonResolution(qint64 seriesID, TMDB::TMDBTVDetails,
                                            qint64 episode) override
    {
        askedEpisodes.append(episode);
        co_return flat.contains(seriesID);
    }
    QCoro::Task<std::optional<AudioTrackLanguages>>
    audioTrackLanguages(QUrl fileURL, QString title, std::optional<QString> year) override
    {
        audioReads.append({fileURL.toLocalFile(), title, year.value_or(u"-"_s)});
        co_return audio;
    }

    QHash<qint64, TMDB::TMDBTVDetails> details;
    QSet<qint64> failing;
    QSet<qint64> flat;
    OptionalAudio audio;
    QList<qint64> askedDetails;
    QList<qint64> askedEpisodes;
    QList<QStringList> audioReads;
};

TMDBSearchResult series(qint64 id, const QString &title, qint64 votes = 0)
{
    TMDBSearchResult result;
    result.id = id;
    result.title = title;
    result.voteCount = votes;
    result.kind = TMDBMediaKind::series;
    return result;
}

TitleSearchState searchState(const QList<TMDBSearchResult> &results, int episode = 5)
{
    TitleSearchState state;
    state.workingInfo.title = u"Alpha"_s;
    state.workingInfo.year = u"2004"_s;
    state.workingInfo.episode = episode;
    state.normalizedQuery = u"Alpha"_s;
    state.fileName = u"Alpha.E05.mkv"_s;
    state.results = results;
    return state;
}

QList<qint64> ids(const QList<ScoredCandidate> &scored)
{
    QList<qint64> result;
    for (const ScoredCandidate &candidate : scored)
        result.append(candidate.result.id);
    return result;
}

} // namespace

class TestCandidateScoring : public QObject
{
    Q_OBJECT

private slots:
    void applies_data()
    {
        QTest::addColumn<bool>("episode");
        QTest::addColumn<int>("candidates");
        QTest::addColumn<bool>("applies");
        QTest::newRow("episode, two series") << true << 2 << true;
        QTest::newRow("episode, one series") << true << 1 << false;
        QTest::newRow("no episode") << false << 3 << false;
    }

    void applies()
    {
        QFETCH(bool, episode);
        QFETCH(int, candidates);
        QFETCH(bool, applies);
        TitleSearchState state = searchState({});
        for (int i = 0; i < candidates; ++i)
            state.results.append(series(i + 1, u"Alpha"_s));
        if (!episode)
            state.workingInfo.episode.reset();
        QCOMPARE(shouldScoreCandidates(state), applies);
    }

    // Only the first five are weighed, in search order; the file is read once, before them.
    void firstFiveInOrder()
    {
        FakeSources sources;
        QList<TMDBSearchResult> results;
        for (qint64 id = 1; id <= 7; ++id)
            results.append(series(id * 10, u"Other %1"_s.arg(id), id));
        TitleSearchState state = searchState(results, 12);
        state.fileURL = QUrl::fromLocalFile(u"/media/Alpha.E12.mkv"_s);

        const CandidateScoring scoring = test::runTask(scoreCandidates(&sources, state));
        const QList<qint64> firstFive {10, 20, 30, 40, 50};
        QCOMPARE(sources.askedDetails, firstFive);
        QCOMPARE(ids(scoring.scoredCandidates), firstFive);
        QCOMPARE(sources.askedEpisodes, QList<qint64>(5, 12));
        const QStringList read {u"/media/Alpha.E12.mkv"_s, u"Alpha"_s, u"2004"_s};
        QCOMPARE(sources.audioReads, QList<QStringList> {read});
        QCOMPARE(scoring.audioTrackMetadata, OptionalAudio());
    }

    void failedDetailsLeaveTheCandidateOut()
    {
        FakeSources sources;
        sources.failing = {2};
        sources.flat = {3};
        const test::LogWatch log;
        const CandidateScoring scoring = test::runTask(
            scoreCandidates(&sources,
                            searchState({series(1, u"Beta"_s), series(2, u"Gamma Show"_s),
                                         series(3, u"Delta"_s)})));
        QCOMPARE(ids(scoring.scoredCandidates), (QList<qint64> {1, 3}));
        QCOMPARE(scoring.scoredCandidates.at(0).usesFlatNumbering, false);
        QCOMPARE(scoring.scoredCandidates.at(1).usesFlatNumbering, true);
        QCOMPARE(log.lines().filter(u"Could not fetch"_s),
                 QStringList {u"[WARNING] Could not fetch details for candidate 'Gamma Show': "
                              u"proxy answered 503"_s});
        QVERIFY(sources.audioReads.isEmpty()); // no file, nothing to read

        sources.failing = {1, 3};
        QVERIFY(
            test::runTask(scoreCandidates(
                              &sources, searchState({series(1, u"Beta"_s), series(3, u"Delta"_s)})))
                .scoredCandidates.isEmpty());
    }

    // The recorded score is the one after every signal, each fed from the right input.
    void finalScore_data()
    {
        QTest::addColumn<TMDBSearchResult>("candidate");
        QTest::addColumn<TMDB::TMDBTVDetails>("details");
        QTest::addColumn<int>("episode");
        QTest::addColumn<bool>("flat");
        QTest::addColumn<OptionalAudio>("audio");
        QTest::addColumn<OptionalText>("releaseGroup");
        QTest::addColumn<OptionalId>("watchlistTvdbId");
        QTest::addColumn<qint64>("score");
        const TMDB::TMDBTVDetails plain;
        const TMDB::TMDBTVDetails anime =
            test::SeriesDetails().language(u"ja"_s).animation().tvdbId(321);
        const OptionalAudio noAudio;
        const OptionalAudio dualAudio = AudioTrackLanguages {{u"ja"_s, u"en"_s}, {}, 2};

        QTest::newRow("votes and exact title")
            << series(1, u"Alpha"_s, 850) << plain << 5 << false << noAudio << OptionalText()
            << OptionalId() << qint64(850 + 500000);
        QTest::newRow("regular total 49 for episode 101 is a remake")
            << series(1, u"Alpha"_s)
            << TMDB::TMDBTVDetails(test::SeriesDetails().seasons({{1, 20}, {2, 20}, {3, 9}})) << 101
            << true << noAudio << OptionalText() << OptionalId()
            << qint64(-1000000 + 300000 + 500000);
        QTest::newRow("regular total 50 for episode 101 is not")
            << series(1, u"Alpha"_s)
            << TMDB::TMDBTVDetails(test::SeriesDetails().seasons({{1, 20}, {2, 20}, {3, 10}}))
            << 101 << true << noAudio << OptionalText() << OptionalId()
            << qint64(200000 + 300000 + 500000);
        QTest::newRow("candidate title cleaned before it is compared")
            << series(1, u"Alpha: Zero"_s) << plain << 5 << false << noAudio << OptionalText()
            << OptionalId() << qint64(100000 - 10000 * 5);
        QTest::newRow("missing core word")
            << series(1, u"Beta"_s, 10) << plain << 5 << false << noAudio << OptionalText()
            << OptionalId() << qint64(10 - 300000);
        QTest::newRow("every file signal for Japanese animation")
            << series(1, u"Alpha"_s) << anime << 5 << false << dualAudio
            << OptionalText(u"SubsPlease"_s) << OptionalId(321)
            << qint64(500000 + 400000 + 150000 + 100000 + 700000);
        QTest::newRow("audio codes in capitals give no signal")
            << series(1, u"Alpha"_s) << anime << 5 << false
            << OptionalAudio(AudioTrackLanguages {{u"JA"_s, u"EN"_s}, {}, 2}) << OptionalText()
            << OptionalId() << qint64(500000);
        QTest::newRow("Western group and another TVDB id")
            << series(1, u"Alpha"_s) << anime << 5 << false << noAudio << OptionalText(u"NTb"_s)
            << OptionalId(654) << qint64(500000 - 30000 - 400000);
    }

    void finalScore()
    {
        QFETCH(TMDBSearchResult, candidate);
        QFETCH(TMDB::TMDBTVDetails, details);
        QFETCH(int, episode);
        QFETCH(bool, flat);
        QFETCH(OptionalAudio, audio);
        QFETCH(OptionalText, releaseGroup);
        QFETCH(OptionalId, watchlistTvdbId);
        QFETCH(qint64, score);
        FakeSources sources;
        sources.details = {{candidate.id, details}};
        if (flat)
            sources.flat = {candidate.id};
        sources.audio = audio;
        TitleSearchState state = searchState({candidate, series(99, u"Other"_s)}, episode);
        state.fileURL = QUrl::fromLocalFile(u"/media/Alpha.mkv"_s);
        state.workingInfo.releaseGroup = releaseGroup;
        state.watchlistTvdbId = watchlistTvdbId;

        const CandidateScoring scoring = test::runTask(scoreCandidates(&sources, state));
        QCOMPARE(scoring.audioTrackMetadata, audio);
        QCOMPARE(scoring.scoredCandidates.size(), 2);
        const ScoredCandidate &first = scoring.scoredCandidates.first();
        QCOMPARE(first.result, candidate);
        QCOMPARE(first.details, details);
        QCOMPARE(first.usesFlatNumbering, flat);
        QCOMPARE(first.score, score);
    }
};

QTEST_GUILESS_MAIN(TestCandidateScoring)
#include "tst_candidatescoring.moc"
