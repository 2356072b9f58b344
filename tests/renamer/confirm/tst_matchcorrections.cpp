#include "../episodes/EngineOnFakeTMDB.h"
#include "backend/OpenAIError.h"
#include "core/settings/KivoSettingsStore.h"
#include "renamer/RenamerError.h"
#include "renamer/confirm/MatchCorrections.h"
#include "renamer/engine/FinalResolution.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps what it was asked to finalise; answers with a result naming the match.
class RecordingResolution final : public FinalResolution
{
public:
    QCoro::Task<RenamerResult> finalizeResult(TMDBSearchResult match,
                                              QList<TMDBSearchResult> alternatives, QUrl fileURL,
                                              ParsedInfo parsed, QUrl scopeURL,
                                              std::optional<AudioTrackLanguages> tracks) override
    {
        ++calls;
        lastMatch = match;
        lastAlternatives = alternatives;
        lastFile = fileURL;
        lastParsed = parsed;
        lastScope = scopeURL;
        lastTracks = tracks;
        if (refuse)
            throw RenamerError::fileNotProcessable(u"refused"_s);
        RenamerResult result;
        result.chosenMatch = match;
        co_return result;
    }

    int calls = 0;
    bool refuse = false;
    TMDBSearchResult lastMatch;
    QList<TMDBSearchResult> lastAlternatives;
    QUrl lastFile;
    ParsedInfo lastParsed;
    QUrl lastScope;
    std::optional<AudioTrackLanguages> lastTracks = AudioTrackLanguages {};
};

// Reads every name as the scripted answer, or fails when there is none.
class ScriptedParser final : public test::StubOpenAIClient
{
public:
    QCoro::Task<std::pair<AICleanupResult, QString>>
    parseFilename(QString fileName, platform::CancellationToken) override
    {
        asked << fileName;
        if (!answer)
            throw OpenAIError::proxyBusy();
        co_return std::pair<AICleanupResult, QString>(*answer, QString());
    }

    QStringList asked;
    std::optional<AICleanupResult> answer;
};

TMDBSearchResult candidate(TMDBMediaKind kind)
{
    TMDBSearchResult result;
    result.id = kind == TMDBMediaKind::movie ? 603 : 1399;
    result.title = u"Harbor Lights"_s;
    result.year = u"2019"_s;
    result.kind = kind;
    return result;
}

} // namespace

class TestMatchCorrections : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;
    std::unique_ptr<RecordingResolution> resolution;
    std::unique_ptr<ScriptedParser> parser;
    std::unique_ptr<MatchCorrections> corrections;

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init();
    void cleanup();

    void readsTheFileForTheCandidate_data();
    void readsTheFileForTheCandidate();
    void asksTheAIWhenTheNameHasNoEpisode();
    void rematchKeepsTheAlternativesAndRemembersTheChoice();
    void aFailedRematchRemembersNothing();
    void manualMatchOffersOnlyTheChosenTitle();
    void searchesWithoutAYear();
};

void TestMatchCorrections::init()
{
    fake = std::make_unique<test::EngineOnFakeTMDB>(*settingsFixture.store);
    resolution = std::make_unique<RecordingResolution>();
    parser = std::make_unique<ScriptedParser>();
    corrections = std::make_unique<MatchCorrections>(fake->engine, *resolution, *parser);
}

void TestMatchCorrections::cleanup()
{
    corrections.reset();
    parser.reset();
    resolution.reset();
    fake.reset();
}

void TestMatchCorrections::readsTheFileForTheCandidate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TMDBMediaKind>("kind");
    QTest::addColumn<ParsedInfo>("expected");

    ParsedInfo film;
    film.title = u"Harbor Lights"_s;
    film.year = u"2019"_s;
    film.mediaType = MediaType::movie;
    film.releaseGroup = u"GRP"_s;
    QTest::newRow("a film candidate drops the episode numbers")
        << u"Show.S02E05.1080p-GRP.mkv"_s << TMDBMediaKind::movie << film;

    ParsedInfo episode = film;
    episode.mediaType = MediaType::series;
    episode.season = 2;
    episode.episode = 5;
    episode.seasonExplicitInFilename = true;
    episode.seasonFromSxxExxPattern = true;
    QTest::newRow("SxxEyy") << u"Show.S02E05.1080p-GRP.mkv"_s << TMDBMediaKind::series << episode;

    ParsedInfo absolute = film;
    absolute.mediaType = MediaType::series;
    absolute.releaseGroup = u"SubGroup"_s;
    absolute.episode = 137;
    QTest::newRow("absolute number only")
        << u"[SubGroup] Show - 137 [1080p].mkv"_s << TMDBMediaKind::series << absolute;

    ParsedInfo aired = film;
    aired.mediaType = MediaType::series;
    aired.releaseGroup.reset();
    aired.airDate = u"2024-03-15"_s;
    QTest::newRow("air date only") << u"Show.2024.03.15.mkv"_s << TMDBMediaKind::series << aired;
}

void TestMatchCorrections::readsTheFileForTheCandidate()
{
    QFETCH(QString, name);
    QFETCH(TMDBMediaKind, kind);
    QFETCH(ParsedInfo, expected);

    QCOMPARE(test::runTask(corrections->rematchParsedInfo(name, candidate(kind))), expected);
    QCOMPARE(parser->asked, QStringList());
}

void TestMatchCorrections::asksTheAIWhenTheNameHasNoEpisode()
{
    AICleanupResult answer;
    answer.title = u"Harbour Lights"_s;
    answer.type = u"movie"_s;
    parser->answer = answer;
    const ParsedInfo parsed = test::runTask(corrections->rematchParsedInfo(
        u"Harbour Lights Special.mkv"_s, candidate(TMDBMediaKind::series)));
    QCOMPARE(parser->asked, QStringList {u"Harbour Lights Special.mkv"_s});
    // The AI's reading is taken whole, even against the series the user chose.
    QCOMPARE(parsed.title, u"Harbour Lights"_s);
    QCOMPARE(parsed.mediaType, MediaType::movie);

    parser->answer.reset();
    QVERIFY(test::failureOf<OpenAIError>(corrections->rematchParsedInfo(
        u"Harbour Lights Special.mkv"_s, candidate(TMDBMediaKind::series))));
}

void TestMatchCorrections::rematchKeepsTheAlternativesAndRemembersTheChoice()
{
    RenamerResult earlier;
    earlier.originalURL = QUrl::fromLocalFile(u"/media/in/Harbor.Lights.S01E02.mkv"_s);
    earlier.securityScopedURL = QUrl::fromLocalFile(u"/media/in"_s);
    earlier.chosenMatch = candidate(TMDBMediaKind::movie);
    earlier.alternativeResults = {candidate(TMDBMediaKind::movie),
                                  candidate(TMDBMediaKind::series)};
    earlier.parsedInfo.title = u"Harbor Lights"_s;

    const RenamerResult result =
        test::runTask(corrections->rematch(earlier, candidate(TMDBMediaKind::series)));
    QCOMPARE(result.chosenMatch, candidate(TMDBMediaKind::series));
    QCOMPARE(resolution->lastAlternatives, earlier.alternativeResults);
    QCOMPARE(resolution->lastFile, earlier.originalURL);
    QCOMPARE(resolution->lastScope, earlier.securityScopedURL);
    QCOMPARE(resolution->lastTracks, std::nullopt);
    QCOMPARE(resolution->lastParsed.episode, 2);

    const std::optional<MatchInfo> saved =
        settingsFixture.store->userRematchOverrideMatch(u"Harbor Lights"_s);
    QVERIFY(saved);
    QCOMPARE(saved->tmdbId, 1399);
    QCOMPARE(saved->kind, TMDBMediaKind::series);
}

void TestMatchCorrections::aFailedRematchRemembersNothing()
{
    resolution->refuse = true;
    RenamerResult earlier;
    earlier.originalURL = QUrl::fromLocalFile(u"/media/in/Quiet.Cove.S01E02.mkv"_s);
    earlier.parsedInfo.title = u"Quiet Cove"_s;
    QVERIFY(test::failureOf<RenamerError>(
        corrections->rematch(earlier, candidate(TMDBMediaKind::series))));
    QCOMPARE(settingsFixture.store->userRematchOverrideMatch(u"Quiet Cove"_s), std::nullopt);
}

void TestMatchCorrections::manualMatchOffersOnlyTheChosenTitle()
{
    ParsedInfo typed;
    typed.title = u"Harbor"_s;
    typed.season = 3;
    typed.episode = 7;
    const QUrl file = QUrl::fromLocalFile(u"/media/in/x.mkv"_s);
    test::runTask(corrections->manualMatch(file, file, typed, candidate(TMDBMediaKind::series)));
    QCOMPARE(resolution->lastAlternatives, QList {candidate(TMDBMediaKind::series)});
    QCOMPARE(resolution->lastParsed, typed);
    QCOMPARE(resolution->lastTracks, std::nullopt);
}

void TestMatchCorrections::searchesWithoutAYear()
{
    const QJsonObject empty {{u"results"_s, QJsonArray()}};
    fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/search/movie"_s).reply(200, empty);
    fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/search/tv"_s).reply(200, empty);
    test::runTask(corrections->searchTMDB(u"Harbor Lights 2019"_s, false));
    test::runTask(corrections->searchTMDB(u"Harbor Lights"_s, true));

    const QList<test::RecordedRequest> requests = fake->tmdbServer.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).path, u"/v1/renamer/tmdb/search/movie"_s);
    QCOMPARE(requests.at(1).path, u"/v1/renamer/tmdb/search/tv"_s);
    for (const test::RecordedRequest &request : requests) {
        QVERIFY(!request.query.hasQueryItem(u"year"_s));
        QVERIFY(!request.query.hasQueryItem(u"first_air_date_year"_s));
    }
}

QTEST_GUILESS_MAIN(TestMatchCorrections)
#include "tst_matchcorrections.moc"
