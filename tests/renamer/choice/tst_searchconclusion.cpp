#include "../search/FakeTMDBSearch.h"
#include "core/models/TMDBError.h"
#include "core/text/TitleText.h"
#include "platform/Http.h"
#include "renamer/RenamerError.h"
#include "renamer/choice/AICallMemo.h"
#include "renamer/choice/CandidateValidation.h"
#include "renamer/choice/SearchConclusion.h"
#include "renamer/parsing/MatchingPredicates.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/StubOpenAIClient.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(kivora::MediaType)

namespace kivora {
namespace {

using test::FakeTMDBSearch;

// TMDB as the scoring and the choice see it: every series has details, the episodes in
// `existing` ("id:season:episode") exist and all others answer 404, or `episodeFailure` when set.
class FakeSeriesSources final : public CandidateScoringSources, public MatchChoiceSources
{
public:
    QStringList existing;
    QSet<qint64> missingDetails;
    std::optional<int> episodeFailure;
    QHash<qint64, QString> overviews;
    QStringList requests; // "details:<id>" and "id:season:episode", in order
    QStringList overviewsAsked; // "id:season:episode"

    QCoro::Task<TMDB::TMDBTVDetails> tvDetails(qint64 seriesID) override
    {
        requests.append(u"details:%1"_s.arg(seriesID));
        if (missingDetails.contains(seriesID))
            throw TMDB::TMDBError::requestFailed(404);
        TMDB::TMDBTVDetails details;
        details.id = seriesID;
        co_return details;
    }
    QCoro::Task<bool> needsSeasonResolution(qint64, TMDB::TMDBTVDetails, qint64) override
    {
        co_return false;
    }
    QCoro::Task<std::optional<AudioTrackLanguages>>
    audioTrackLanguages(QUrl, QString, std::optional<QString>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<TMDB::TMDBEpisode> episodeDetails(qint64 seriesID, qint64 season,
                                                  qint64 episode) override
    {
        const QString key = u"%1:%2:%3"_s.arg(seriesID).arg(season).arg(episode);
        requests.append(key);
        if (episodeFailure)
            throw TMDB::TMDBError::requestFailed(*episodeFailure);
        if (!existing.contains(key))
            throw TMDB::TMDBError::requestFailed(404);
        co_return TMDB::TMDBEpisode {};
    }
    QCoro::Task<QList<TMDB::TMDBSeasonDetails>> allSeasonDetails(qint64,
                                                                 TMDB::TMDBTVDetails) override
    {
        co_return QList<TMDB::TMDBSeasonDetails> {};
    }
    QCoro::Task<TMDB::TMDBAlternativeTitles> alternativeTitles(qint64) override
    {
        co_return TMDB::TMDBAlternativeTitles {};
    }
    QCoro::Task<std::optional<QString>> episodeOverview(qint64 seriesID, qint64 season,
                                                        qint64 episode) override
    {
        overviewsAsked.append(u"%1:%2:%3"_s.arg(seriesID).arg(season).arg(episode));
        if (!overviews.contains(seriesID))
            co_return std::nullopt;
        co_return overviews.value(seriesID);
    }
};

// Answers tie-breaks and title corrections as scripted and records what it was asked.
class ScriptedAI final : public test::StubOpenAIClient
{
public:
    std::optional<TieBreakerResult> tie; // none: the call fails
    QString correction; // empty: the title comes back unchanged
    QList<QStringList> tieLines;
    QStringList corrections; // "query|file|kind"

    QCoro::Task<TieBreakerResult> breakTie(QString, QString, QStringList candidates, QList<qint64>,
                                           platform::CancellationToken) override
    {
        tieLines.append(candidates);
        if (!tie)
            throw std::runtime_error("AI job failed");
        co_return TieBreakerResult(*tie);
    }
    QCoro::Task<QString> correctTitle(QString title, QString fileName, QString mediaType,
                                      platform::CancellationToken) override
    {
        corrections.append(title + u'|' + fileName + u'|' + mediaType);
        co_return correction.isEmpty() ? title : correction;
    }
};

TMDBSearchResult series(qint64 id, const QString &title, std::optional<QString> year = {})
{
    TMDBSearchResult row = FakeTMDBSearch::row(id, title, std::move(year));
    row.kind = TMDBMediaKind::series;
    return row;
}

TMDBSearchResult film(qint64 id, const QString &title, std::optional<QString> year = {})
{
    return FakeTMDBSearch::row(id, title, std::move(year));
}

TitleSearchState searchState(const QString &query, MediaType type,
                             const QList<TMDBSearchResult> &results,
                             std::optional<qint64> season = {}, std::optional<qint64> episode = {})
{
    TitleSearchState state;
    state.fileName = u"Show.File.mkv"_s;
    state.workingInfo.title = query + u" (parsed)"_s;
    state.workingInfo.mediaType = type;
    state.workingInfo.season = season;
    state.workingInfo.episode = episode;
    state.parsedInfo = state.workingInfo;
    state.normalizedQuery = query;
    state.results = results;
    return state;
}

QStringList withLevel(const QStringList &lines, const QString &level)
{
    return lines.filter(u"[%1] "_s.arg(level));
}

} // namespace

class TestSearchConclusion : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTMDBSearch> tmdb;
    std::unique_ptr<FakeSeriesSources> sources;
    std::unique_ptr<ScriptedAI> ai;
    std::unique_ptr<AICallMemo> memo;
    std::unique_ptr<SearchConclusion> conclusion;

    TitleMatchOutcome conclude(const TitleSearchState &state)
    {
        return test::runTask(conclusion->conclude(state));
    }

private slots:
    void init()
    {
        tmdb = std::make_unique<FakeTMDBSearch>();
        sources = std::make_unique<FakeSeriesSources>();
        ai = std::make_unique<ScriptedAI>();
        memo = std::make_unique<AICallMemo>();
        conclusion =
            std::make_unique<SearchConclusion>(tmdb->client(), *sources, *sources, *ai, *memo);
    }
    void cleanup()
    {
        conclusion.reset();
        memo.reset();
        ai.reset();
        sources.reset();
        tmdb.reset();
    }
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void strayMatchEndsInNoMatch()
    {
        const QString query = u"alpha bravo charlie delta"_s;
        const TitleSearchState state = searchState(
            query, MediaType::series, {series(1, u"Alpha Echo Foxtrot"_s), series(2, u"Zulu"_s)});
        const test::LogWatch log;
        const auto error = test::failureOf<RenamerError>(conclusion->conclude(state));
        QVERIFY(error);
        QCOMPARE(error->errorCase(), RenamerError::Case::tmdbLookupFailed);
        QCOMPARE(error->errorDescription(), u"Could not find a suitable match for this file."_s);
        QCOMPARE(withLevel(log.lines(), u"WARNING"_s),
                 QStringList {u"[WARNING] Deeply negative match rejected: 'Alpha Echo Foxtrot' "
                              u"has only 25% word overlap with query 'alpha bravo charlie "
                              u"delta'. Clearing results to try AI title correction."_s});
        QCOMPARE(withLevel(log.lines(), u"ERROR"_s),
                 QStringList {u"[ERROR] ❌ No TMDB matches found for 'alpha bravo charlie delta "
                              u"(parsed)'. User should try Re-Match or Manual Match."_s});
        QCOMPARE(ai->corrections, QStringList {query + u"|Show.File.mkv|series/anime"_s});
        QVERIFY(tmdb->searches().isEmpty());
    }

    void singleResultIsTakenWithoutOverlapCheck()
    {
        const TitleSearchState state =
            searchState(u"blue lock"_s, MediaType::anime, {series(5, u"Red Sunset"_s)});
        const test::LogWatch log;
        const TitleMatchOutcome outcome = conclude(state);
        QCOMPARE(outcome.match.id, 5);
        QCOMPARE(outcome.alternatives, state.results);
        QCOMPARE(outcome.parsedInfo, state.workingInfo);
        QCOMPARE(log.lines(),
                 QStringList {u"[INFO] TMDB lookup SUCCEEDED for 'blue lock'. Best "
                              u"match: 'Red Sunset' (ID: 5, Year: N/A)."_s});
        QVERIFY(ai->corrections.isEmpty());
    }

    void recordedScoreVouchesForTheMatch_data()
    {
        QTest::addColumn<qint64>("recorded"); // 0: the match has no recorded score
        QTest::addColumn<bool>("kept");
        QTest::newRow("exactly 300000") << 300000LL << true;
        QTest::newRow("299999") << 299999LL << false;
        QTest::newRow("not recorded") << 0LL << false;
    }
    void recordedScoreVouchesForTheMatch()
    {
        QFETCH(qint64, recorded);
        QFETCH(bool, kept);
        const TMDBSearchResult best = series(7, u"Red Sunset"_s);
        QList<ValidatedCandidate> validated {{series(3, u"Blue Lock"_s), 900000, false}};
        if (recorded > 0)
            validated.append({best, recorded, false});
        const test::LogWatch log;
        QCOMPARE(keepsBestMatch(best, validated, u"Blue Lock"_s), kept);
        const QString line = kept
            ? u"[INFO] Skipping deeply negative match check — match 'Red Sunset' was confirmed "
              u"via alternative title scoring (score: 300000)."_s
            : u"[WARNING] Deeply negative match rejected: 'Red Sunset' has only 0% word overlap "
              u"with query 'Blue Lock'. Clearing results to try AI title correction."_s;
        QCOMPARE(log.lines(), QStringList {line});
    }

    void seriesTieBreak_data()
    {
        QTest::addColumn<std::optional<qint64>>("selected"); // none: the AI call fails
        QTest::addColumn<QString>("confidence");
        QTest::addColumn<qint64>("match");
        QTest::addColumn<QString>("line");
        QTest::newRow("capital Low is confident")
            << std::optional<qint64>(1) << u"Low"_s << 1LL
            << u"[INFO] AI tie-breaker selected 'Show Name' (ID: 1, confidence: Low)."_s;
        QTest::newRow("low falls back to the highest score")
            << std::optional<qint64>(1) << u"low"_s << 2LL
            << u"[WARNING] AI tie-breaker had low confidence. Rejecting — falling back to "
               u"score-based selection."_s;
        QTest::newRow("unknown id") << std::optional<qint64>(99) << u"high"_s << 2LL
                                    << u"[WARNING] AI returned ID not in candidate list. Falling "
                                       u"back to highest score."_s;
        QTest::newRow("failed call") << std::optional<qint64>() << QString() << 2LL
                                     << u"[WARNING] AI tie-breaker failed: AI job failed. Falling "
                                        u"back to score-based selection."_s;
    }
    void seriesTieBreak()
    {
        QFETCH(std::optional<qint64>, selected);
        QFETCH(QString, confidence);
        QFETCH(qint64, match);
        QFETCH(QString, line);
        if (selected)
            ai->tie = OpenAIClientProtocol::TieBreakerResult {*selected, confidence};
        sources->existing = {u"1:1:5"_s, u"2:1:5"_s};
        // Votes make the second series' score far the highest.
        TMDBSearchResult popular = series(2, u"Show Name Again"_s);
        popular.voteCount = 5000000;
        const TitleSearchState state = searchState(u"show name"_s, MediaType::series,
                                                   {series(1, u"Show Name"_s), popular}, 1, 5);

        const test::LogWatch log;
        const TitleMatchOutcome outcome = conclude(state);
        QCOMPARE(outcome.match.id, match);
        QVERIFY2(log.lines().contains(line), qPrintable(log.lines().join(u'\n')));
        // Offered best score first.
        QCOMPARE(ai->tieLines, (QList<QStringList> {{u"Show Name Again"_s, u"Show Name"_s}}));
    }

    void filmTieBreak_data()
    {
        QTest::addColumn<std::optional<qint64>>("selected"); // none: the AI call fails
        QTest::addColumn<QString>("confidence");
        QTest::addColumn<qint64>("match");
        QTest::addColumn<QString>("line");
        QTest::newRow("a film beyond those offered")
            << std::optional<qint64>(6) << u"high"_s << 6LL
            << u"[INFO] AI movie tie-breaker selected 'Silver Gate 6' (ID: 6, confidence: high)."_s;
        QTest::newRow("capital Low is confident")
            << std::optional<qint64>(3) << u"Low"_s << 3LL
            << u"[INFO] AI movie tie-breaker selected 'Silver Gate 3' (ID: 3, confidence: Low)."_s;
        QTest::newRow("low is not") << std::optional<qint64>(3) << u"low"_s << 1LL
                                    << u"[WARNING] AI movie tie-breaker had low confidence. "
                                       u"Falling back to first result."_s;
        QTest::newRow("unknown id") << std::optional<qint64>(99) << u"high"_s << 1LL
                                    << u"[WARNING] AI movie tie-breaker returned ID not in "
                                       u"candidate list. Falling back to first result."_s;
        QTest::newRow("failed call") << std::optional<qint64>() << QString() << 1LL
                                     << u"[WARNING] AI movie tie-breaker failed: AI job failed. "
                                        u"Using first result."_s;
    }
    void filmTieBreak()
    {
        QFETCH(std::optional<qint64>, selected);
        QFETCH(QString, confidence);
        QFETCH(qint64, match);
        QFETCH(QString, line);
        QList<TMDBSearchResult> films;
        for (int id = 1; id <= 6; ++id)
            films << film(id, u"Silver Gate %1"_s.arg(id),
                          id == 2 ? std::nullopt : std::optional(QString::number(2000 + id)));
        if (selected)
            ai->tie = OpenAIClientProtocol::TieBreakerResult {*selected, confidence};

        const test::LogWatch log;
        const TitleMatchOutcome outcome =
            conclude(searchState(u"silver gate"_s, MediaType::movie, films));
        QCOMPARE(outcome.match.id, match);
        QCOMPARE(log.lines().value(0), line);
        const QStringList offered {u"Silver Gate 1 (2001)"_s, u"Silver Gate 2 ()"_s,
                                   u"Silver Gate 3 (2003)"_s, u"Silver Gate 4 (2004)"_s,
                                   u"Silver Gate 5 (2005)"_s};
        QCOMPARE(ai->tieLines, QList<QStringList> {offered});
    }

    void titleCorrection_data()
    {
        QTest::addColumn<MediaType>("type");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("correction");
        QTest::addColumn<QString>("foundTitle"); // the corrected search's one answer
        QTest::addColumn<qint64>("match"); // 0: no match
        QTest::addColumn<QString>("line"); // the correction's last line
        QTest::newRow("accepted") << MediaType::series << u"alpha bravo"_s
                                  << u"Alpha: Bravo Charlie"_s << u"Alpha Bravo Charlie"_s << 9LL
                                  << u"[INFO] AI title correction SUCCEEDED. Found 'Alpha Bravo "
                                     u"Charlie' (ID: 9)."_s;
        QTest::newRow("same title in other letters")
            << MediaType::movie << u"The Silver Gate"_s << u"the silver gate"_s
            << u"The Silver Gate"_s << 0LL << QString();
        QTest::newRow("diverging series")
            << MediaType::series << u"kazeno"_s << u"mirako"_s << u"Mirako"_s << 0LL
            << u"[WARNING] AI title correction rejected: 'mirako' diverges too much from "
               u"original 'kazeno'. Likely a substitution."_s;
        QTest::newRow("diverging anime checked by its result")
            << MediaType::anime << u"storm of giants"_s << u"kyojin no arashi"_s
            << u"Storm of Giants"_s << 9LL
            << u"[INFO] AI title correction SUCCEEDED. Found 'Storm of Giants' (ID: 9)."_s;
        QTest::newRow("franchise swap")
            << MediaType::series << u"sky raiders"_s << u"sky hunters next generation"_s
            << u"Sky Hunters"_s << 0LL
            << u"[WARNING] AI title correction rejected: 'sky hunters next generation' appears "
               u"to be a franchise swap (new words: [\"generation\", \"hunters\", \"next\"], "
               u"shared: [\"sky\"]). Rejecting."_s;
        QTest::newRow("one new word is no swap")
            << MediaType::series << u"sky raiders"_s << u"sky hunters"_s << u"Sky Hunters"_s << 9LL
            << u"[INFO] AI title correction SUCCEEDED. Found 'Sky Hunters' (ID: 9)."_s;
        QTest::newRow("unrelated result")
            << MediaType::series << u"alpha bravo"_s << u"alpha bravo charlie"_s << u"Delta Echo"_s
            << 0LL
            << u"[WARNING] AI title correction rejected: result 'Delta Echo' doesn't match "
               u"correction 'alpha bravo charlie' or original 'alpha bravo'."_s;
    }
    void titleCorrection()
    {
        QFETCH(MediaType, type);
        QFETCH(QString, query);
        QFETCH(QString, correction);
        QFETCH(QString, foundTitle);
        QFETCH(qint64, match);
        QFETCH(QString, line);
        ai->correction = correction;
        const QString corrected = text::normalizedSearchTitle(correction);
        const QString kind = type == MediaType::movie ? u"movie"_s : u"tv"_s;
        auto &table = type == MediaType::movie ? tmdb->movies : tmdb->series;
        table[corrected + u'|'] = {FakeTMDBSearch::row(9, foundTitle)};

        const test::LogWatch log;
        const auto error =
            test::failureOf<RenamerError>(conclusion->conclude(searchState(query, type, {})));
        const QStringList lines = log.lines();
        if (match == 0) {
            QVERIFY(error);
            QVERIFY(lines.last().startsWith(u"[ERROR] ❌ No TMDB matches found for '"_s));
        } else {
            QVERIFY(!error);
            QCOMPARE(lines.last(),
                     u"[INFO] TMDB lookup SUCCEEDED for '%1'. Best match: '%2' (ID: 9, Year: "
                     u"N/A)."_s.arg(query, foundTitle));
        }
        if (line.isEmpty()) {
            QVERIFY(tmdb->searches().isEmpty());
            QCOMPARE(lines.size(), 1);
        } else {
            QCOMPARE(tmdb->searches().value(0), kind + u':' + corrected + u'|');
            QCOMPARE(lines.value(lines.size() - 2), line);
        }
    }

    void correctionSearchFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("server error is an outage") << 500 << true;
        QTest::newRow("refusal is a no-match") << 404 << false;
    }
    void correctionSearchFailure()
    {
        QFETCH(int, status);
        QFETCH(bool, unreachable);
        ai->correction = u"Alpha Bravo Charlie"_s;
        tmdb->failingWith[u"tv:Alpha Bravo Charlie|"_s] = status;
        const test::LogWatch log;
        try {
            conclude(searchState(u"alpha bravo"_s, MediaType::series, {}));
            QFAIL("the search found a match");
        } catch (const std::exception &error) {
            QCOMPARE(isTMDBUnreachable(error), unreachable);
            QCOMPARE(dynamic_cast<const RenamerError *>(&error) != nullptr, !unreachable);
        }
        const bool noMatchLine =
            log.lines().filter(u"[INFO] AI title correction failed: "_s).size() == 1;
        QCOMPARE(noMatchLine, !unreachable);
    }

    void episodeOutageIsThrown()
    {
        sources->episodeFailure = 503;
        const TitleSearchState state =
            searchState(u"show name"_s, MediaType::series,
                        {series(1, u"Show Name"_s), series(2, u"Show Name Again"_s)}, 1, 5);
        try {
            conclude(state);
            QFAIL("the search found a match");
        } catch (const std::exception &error) {
            QVERIFY(isTMDBUnreachable(error));
        }
    }

    void chosenSeriesDecidesSeasonZero_data()
    {
        QTest::addColumn<qint64>("chosen");
        QTest::addColumn<std::optional<qint64>>("season");
        QTest::newRow("the series with a season 1 episode") << 1LL << std::optional<qint64>(1);
        QTest::newRow("a series with the special only") << 2LL << std::optional<qint64>(0);
    }
    void chosenSeriesDecidesSeasonZero()
    {
        QFETCH(qint64, chosen);
        QFETCH(std::optional<qint64>, season);
        // The first series lists the episode in seasons 0 and 1, the second as a special only.
        sources->existing = {u"1:0:3"_s, u"1:1:3"_s, u"2:0:3"_s};
        ai->tie = OpenAIClientProtocol::TieBreakerResult {chosen, u"high"_s};
        const TitleSearchState state =
            searchState(u"show name"_s, MediaType::anime,
                        {series(1, u"Show Name"_s), series(2, u"Show Name Specials"_s)}, 0, 3);

        const TitleMatchOutcome outcome = conclude(state);
        QCOMPARE(outcome.match.id, chosen);
        QCOMPARE(outcome.parsedInfo.season, season);
        // The second series is checked against the file's own season 0.
        QVERIFY(sources->requests.contains(u"2:0:3"_s));
    }

    void overviewBonusDecidesTheFallback_data()
    {
        QTest::addColumn<bool>("matchingOverview");
        QTest::addColumn<qint64>("match");
        QTest::newRow("plot found in the name") << true << 2LL;
        QTest::newRow("no plot") << false << 1LL;
    }
    void overviewBonusDecidesTheFallback()
    {
        QFETCH(bool, matchingOverview);
        QFETCH(qint64, match);
        // Alike but for their votes, which put the first ahead by less than the bonus.
        TMDBSearchResult ahead = series(1, u"Show Name"_s);
        ahead.voteCount = 150000;
        sources->existing = {u"1:0:5"_s, u"1:1:5"_s, u"2:0:5"_s};
        if (matchingOverview)
            sources->overviews[2] = u"Harbor lights."_s;
        TitleSearchState state =
            searchState(u"show name"_s, MediaType::anime, {ahead, series(2, u"Show Name"_s)}, 0, 5);
        state.fileName = u"Show.Name.05.Harbor.Lights.mkv"_s;

        QCOMPARE(conclude(state).match.id, match);
        // The first reads the special as its season 1 episode, the second as a special.
        QCOMPARE(sources->overviewsAsked, (QStringList {u"1:1:5"_s, u"2:0:5"_s}));
    }

    void specialSearch_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("requests"); // those of the special search
        QTest::addColumn<qint64>("match"); // 0: no match
        QTest::addColumn<std::optional<qint64>>("season");
        QTest::newRow("season 1 asked first")
            << QStringList {u"11:1:2"_s, u"11:0:2"_s} << QStringList {u"details:11"_s, u"11:1:2"_s}
            << 11LL << std::optional<qint64>(1);
        QTest::newRow("season 0 after it")
            << QStringList {u"11:0:2"_s} << QStringList {u"details:11"_s, u"11:1:2"_s, u"11:0:2"_s}
            << 11LL << std::optional<qint64>(0);
        QTest::newRow("only the first three tried")
            << QStringList {u"14:1:2"_s}
            << QStringList {u"details:11"_s, u"11:1:2"_s, u"11:0:2"_s, u"details:12"_s,
                            u"details:13"_s, u"13:1:2"_s, u"13:0:2"_s}
            << 0LL << std::optional<qint64>(0);
    }
    void specialSearch()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, requests);
        QFETCH(qint64, match);
        QFETCH(std::optional<qint64>, season);
        sources->existing = existing;
        sources->missingDetails = {12};
        tmdb->series[u"show name OVA|"_s] = {
            series(11, u"Show Name OVA"_s), series(12, u"Show Name Special"_s),
            series(13, u"Show Name Extra"_s), series(14, u"Show Name Lost"_s)};
        const TitleSearchState state =
            searchState(u"show name"_s, MediaType::series,
                        {series(1, u"Show Name"_s), series(2, u"Show Name Again"_s)}, 0, 2);

        const test::LogWatch log;
        std::optional<TitleMatchOutcome> outcome;
        try {
            outcome = conclude(state);
        } catch (const RenamerError &) { }
        const QStringList lines = log.lines();
        QCOMPARE(sources->requests.mid(sources->requests.indexOf(u"details:11"_s)), requests);
        QCOMPARE(outcome ? outcome->match.id : 0, match);
        if (outcome) {
            QCOMPARE(outcome->parsedInfo.season, season);
            QCOMPARE(outcome->alternatives.last().id, match);
            QVERIFY(lines.contains(u"[INFO] OVA search found valid match: 'Show Name OVA' (ID: "
                                   u"11) with S0%1E2."_s.arg(*season)));
        } else {
            QVERIFY(
                lines.contains(u"[WARNING] Could not validate OVA candidate 'Show Name "
                               u"Special': "_s
                               + QString::fromUtf8(TMDB::TMDBError::requestFailed(404).what())));
            QCOMPARE(lines.last(),
                     u"[ERROR] No candidate passed episode validation for S0E2. "
                     u"Cannot determine best match automatically."_s);
        }
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestSearchConclusion)
#include "tst_searchconclusion.moc"
