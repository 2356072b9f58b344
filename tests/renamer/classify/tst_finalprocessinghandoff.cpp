#include "core/models/TMDBError.h"
#include "renamer/RenamerError.h"
#include "renamer/classify/FinalProcessingHandOff.h"
#include "renamer/engine/FinalResolution.h"
#include "renamer/engine/RenamerBatchStream.h"
#include "renamer/search/TitleSearchSteps.h"
#include "support/RunTask.h"
#include "support/StubOpenAIClient.h"

#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

struct SearchCall
{
    ParsedInfo parsed;
    QString fileName;
    std::optional<QUrl> fileURL;
    std::optional<qint64> tvdbIdHint;
};

struct FinalizeCall
{
    TMDBSearchResult match;
    QList<TMDBSearchResult> alternatives;
    QUrl fileURL;
    ParsedInfo parsed;
    QUrl scopeURL;
    std::optional<AudioTrackLanguages> tracks;
};

class FakeSearch final : public TitleMatching
{
public:
    TitleMatchOutcome outcome;
    bool failing = false;
    QList<SearchCall> calls;

    QCoro::Task<TitleMatchOutcome> searchAndMatchTMDB(ParsedInfo parsed, QString fileName,
                                                      std::optional<QUrl> fileURL,
                                                      std::optional<qint64> tvdbIdHint) override
    {
        calls.append({parsed, fileName, fileURL, tvdbIdHint});
        if (failing)
            throw TMDB::TMDBError::requestFailed(503);
        co_return TitleMatchOutcome(outcome);
    }
};

class FakeResolution final : public FinalResolution
{
public:
    RenamerResult result;
    bool failing = false;
    QList<FinalizeCall> calls;

    QCoro::Task<RenamerResult> finalizeResult(TMDBSearchResult match,
                                              QList<TMDBSearchResult> alternatives, QUrl fileURL,
                                              ParsedInfo parsed, QUrl scopeURL,
                                              std::optional<AudioTrackLanguages> tracks) override
    {
        calls.append({match, alternatives, fileURL, parsed, scopeURL, tracks});
        if (failing)
            throw RenamerError::fileNotProcessable(u"no such episode"_s);
        co_return RenamerResult(result);
    }
};

const FilePair file {QUrl::fromLocalFile(u"/downloads/Dark.S01E02.1080p.mkv"_s),
                     QUrl::fromLocalFile(u"/downloads"_s)};

AINormalizationResult answer(const QString &title)
{
    AINormalizationResult result;
    result.inputFilename = file.fileURL.fileName();
    result.category = AICategory::SERIES;
    result.canonicalTitle = title;
    result.season = 1;
    result.episodeStart = 2;
    return result;
}

} // namespace

class TestFinalProcessingHandOff : public QObject
{
    Q_OBJECT

    StubOpenAIClient ai;
    QHash<QString, WatchlistItem> requestItems;
    FakeSearch search;
    FakeResolution resolution;

private slots:
    void init()
    {
        WatchlistItem dark;
        dark.title = u"Dark"_s;
        dark.tvdbId = 334824;
        requestItems = {{u"dark.s01.1080p"_s, dark}};
        search = FakeSearch();
        search.outcome.match.id = 70523;
        search.outcome.match.title = u"Dark"_s;
        search.outcome.alternatives = {search.outcome.match};
        search.outcome.parsedInfo.title = u"Dark (corrected by the search)"_s;
        search.outcome.audioTrackMetadata = AudioTrackLanguages {{u"deu"_s}, {u"eng"_s}, 1};
        resolution = FakeResolution();
        resolution.result.newURL = QUrl::fromLocalFile(u"/library/Dark/S01E02.mkv"_s);
    }

    // Each step gets what the one before it made; the search's reading of the name, not the
    // local parse's, is what the episode resolution works from.
    void stepsHandOnInOrder()
    {
        FinalProcessingHandOff handOff(ai, requestItems, search, resolution);
        const RenamerResult result = runTask(handOff.process(answer(u"Dark"_s), file));

        QCOMPARE(result, resolution.result);
        QCOMPARE(search.calls.size(), 1);
        const SearchCall &searched = search.calls.first();
        QCOMPARE(searched.parsed.title, u"Dark"_s);
        QCOMPARE(searched.parsed.season, std::optional<int>(1));
        QCOMPARE(searched.parsed.episode, std::optional<int>(2));
        QCOMPARE(searched.fileName, u"Dark.S01E02.1080p.mkv"_s);
        QCOMPARE(searched.fileURL, std::optional<QUrl>(file.fileURL));
        QCOMPARE(searched.tvdbIdHint, std::optional<qint64>(334824));

        QCOMPARE(resolution.calls.size(), 1);
        const FinalizeCall &finalized = resolution.calls.first();
        QCOMPARE(finalized.match, search.outcome.match);
        QCOMPARE(finalized.alternatives, search.outcome.alternatives);
        QCOMPARE(finalized.fileURL, file.fileURL);
        QCOMPARE(finalized.parsed, search.outcome.parsedInfo);
        QCOMPARE(finalized.scopeURL, file.scopeURL);
        QCOMPARE(finalized.tracks, search.outcome.audioTrackMetadata);
    }

    // The failing step's own error ends the file, and no later step runs.
    void failureEndsTheFileUnchanged_data()
    {
        QTest::addColumn<QString>("failingStep");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("searches");
        QTest::addColumn<int>("resolutions");

        QTest::newRow("local parse")
            << u"parse"_s << RenamerError::fileNotProcessable(u"x"_s).errorDescription() << 0 << 0;
        QTest::newRow("search") << u"search"_s
                                << TMDB::TMDBError::requestFailed(503).errorDescription() << 1 << 0;
        QTest::newRow("resolution")
            << u"resolution"_s
            << RenamerError::fileNotProcessable(u"no such episode"_s).errorDescription() << 1 << 1;
    }

    void failureEndsTheFileUnchanged()
    {
        QFETCH(QString, failingStep);
        QFETCH(QString, failure);
        QFETCH(int, searches);
        QFETCH(int, resolutions);

        // The local parse refuses an answer without a title once the name has no episode.
        const bool parseFails = failingStep == u"parse"_s;
        const FilePair given = parseFails
            ? FilePair {QUrl::fromLocalFile(u"/downloads/Dark.mkv"_s), file.scopeURL}
            : file;
        search.failing = failingStep == u"search"_s;
        resolution.failing = failingStep == u"resolution"_s;
        FinalProcessingHandOff handOff(ai, requestItems, search, resolution);

        std::exception_ptr error;
        try {
            runTask(handOff.process(answer(parseFails ? u""_s : u"Dark"_s), given));
        } catch (...) {
            error = std::current_exception();
        }
        QVERIFY(error);
        if (parseFails)
            QVERIFY(describeRenamerFailure(error).startsWith(u"File not processable: "_s));
        else
            QCOMPARE(describeRenamerFailure(error), failure);
        QCOMPARE(search.calls.size(), searches);
        QCOMPARE(resolution.calls.size(), resolutions);
    }
};

QTEST_GUILESS_MAIN(TestFinalProcessingHandOff)
#include "tst_finalprocessinghandoff.moc"
