#include "arr/ApiKeyCache.h"
#include "backend/NetworkMonitor.h"
#include "backend/OpenAIError.h"
#include "backend/ServerRetry.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/MemorySecretStore.h"
#include "platform/NetworkPathSource.h"
#include "renamer/RenamerError.h"
#include "renamer/engine/AIClassification.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/engine/EdgeCallMemo.h"
#include "renamer/engine/FinalProcessing.h"
#include "renamer/engine/RequestListShortcut.h"
#include "support/FakeHttpServer.h"
#include "support/LogWatch.h"
#include "support/MatroskaFixtures.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "support/SettingsStoreFixture.h"
#include "support/StubOpenAIClient.h"
#include "support/TempFolder.h"
#include "tmdb/TMDBClient.h"

#include <QFile>
#include <QTest>

using namespace kivora;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// Answers for every file with its own name; names in `failing` fail as a refused AI request.
class FakeClassification final : public AIClassification
{
public:
    QSet<QString> failing;
    QList<QStringList> prepared;

    class FakeSession final : public Session
    {
    public:
        explicit FakeSession(QSet<QString> failing)
            : m_failing(std::move(failing))
        { }
        QCoro::Task<AINormalizationResult> checkedAnswer(FilePair file) override
        {
            if (m_failing.contains(file.fileURL.fileName()))
                throw OpenAIError::requestFailed(u"model overloaded"_s, 503);
            AINormalizationResult answer;
            answer.inputFilename = file.fileURL.fileName();
            co_return answer;
        }

    private:
        QSet<QString> m_failing;
    };

    QCoro::Task<std::shared_ptr<Session>> prepare(QList<FilePair> files) override
    {
        QStringList names;
        for (const FilePair &file : std::as_const(files))
            names << file.fileURL.fileName();
        prepared << names;
        co_return std::make_shared<FakeSession>(failing);
    }
};

// Files every answered file into /library under its own name, matched to TMDB id 1.
class FakeFinalProcessing final : public FinalProcessing
{
public:
    QStringList processed;

    QCoro::Task<RenamerResult> process(AINormalizationResult answer, FilePair file) override
    {
        processed << answer.inputFilename;
        RenamerResult result;
        result.originalURL = file.fileURL;
        result.newURL = QUrl::fromLocalFile(u"/library/"_s + answer.inputFilename);
        result.chosenMatch.id = 1;
        co_return result;
    }
};

class FakeShortcut final : public RequestListShortcut
{
public:
    enum class Verdict { identify, fail, passOn, throwError };
    QHash<QString, WatchlistItem> items; // by file name
    QHash<QString, Verdict> verdicts; // by file name
    int refreshes = 0;
    bool failing = false; // every step but identify() throws
    QList<QList<QUuid>> prewarmed;
    QStringList asked;

    QCoro::Task<> refreshReleaseMap() override
    {
        ++refreshes;
        if (failing)
            throw platform::HttpError::cancelled();
        co_return;
    }
    QCoro::Task<std::optional<WatchlistItem>> itemForFileName(QString fileName) override
    {
        asked << fileName;
        if (failing)
            throw RenamerError::fileNotProcessable(u"Sonarr is away"_s);
        if (!items.contains(fileName))
            co_return std::nullopt;
        co_return items.value(fileName);
    }
    QCoro::Task<> prewarmEpisodeLists(QList<WatchlistItem> matched) override
    {
        QList<QUuid> ids;
        for (const WatchlistItem &item : std::as_const(matched))
            ids << item.id;
        prewarmed << ids;
        co_return;
    }
    QCoro::Task<Outcome> identify(FilePair file, WatchlistItem item) override
    {
        switch (verdicts.value(file.fileURL.fileName())) {
        case Verdict::identify: {
            RenamerResult result;
            result.originalURL = file.fileURL;
            result.newURL = QUrl::fromLocalFile(u"/requests/"_s + file.fileURL.fileName());
            result.chosenMatch.id = item.tmdbId;
            co_return Outcome {result, {}};
        }
        case Verdict::fail:
            co_return Outcome {std::nullopt,
                               std::make_exception_ptr(RenamerError::tmdbLookupFailed({}))};
        case Verdict::passOn:
            co_return Outcome {};
        case Verdict::throwError:
            throw RenamerError::matchVerificationFailed(u"not this one"_s, {});
        }
        co_return Outcome {};
    }
};

class CountingMemo final : public EdgeCallMemo
{
public:
    int tieBreakClears = 0;
    int titleClears = 0;
    void removeAllTieBreaks() override { ++tieBreakClears; }
    void removeAllTitles() override { ++titleClears; }
};

// Every element of a stream, read as a consumer would.
QList<RenamerBatchElement> readAll(RenamerBatchStream stream)
{
    QList<RenamerBatchElement> elements;
    while (true) {
        std::optional<RenamerBatchElement> element = test::runTask(stream.next());
        if (!element)
            return elements;
        elements << *element;
    }
}

QString text(const RenamerBatchElement &element)
{
    if (element.succeeded())
        return u"ok "_s + element.fileURL.fileName() + u" -> "_s + element.result->newURL.path();
    return u"failed "_s + element.fileURL.fileName() + u": "_s
        + describeRenamerFailure(element.error);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString silence(const test::TempFolder &folder, const QString &name, const QString &seconds)
{
    const QString path = folder.filePath(name);
    return test::silentMatroska(path, seconds) ? path : QString();
}

WatchlistItem item(qint64 tmdbId)
{
    WatchlistItem watched;
    watched.id = QUuid::createUuid();
    watched.tmdbId = tmdbId;
    return watched;
}

RenamerResult matchedTo(qint64 id, TMDBMediaKind kind)
{
    RenamerResult result;
    result.chosenMatch.id = id;
    result.chosenMatch.kind = kind;
    return result;
}

} // namespace

class TestRenamerEngine : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    test::FakeHttpServer tmdbServer;
    std::unique_ptr<NetworkMonitor> network;
    std::unique_ptr<test::ScriptedTokenSource> tokens;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<ServerRetry> retry;
    std::unique_ptr<TMDB::TMDBClient> tmdb;
    test::StubOpenAIClient ai;
    platform::MemorySecretStore secrets;
    std::unique_ptr<ApiKeyCache> keys;
    FakeShortcut shortcut;
    FakeClassification classification;
    FakeFinalProcessing finalProcessing;
    CountingMemo memo;
    std::unique_ptr<AppRenamerEngine> engine;
    std::unique_ptr<test::TempFolder> folder;

    KivoSettingsStore &settings() { return *settingsFixture.store; }

    FilePair pair(const QString &name) const
    {
        return {QUrl::fromLocalFile(folder->filePath(name)), QUrl::fromLocalFile(folder->path())};
    }

private slots:
    void initTestCase() { settingsFixture.start(); }

    void init()
    {
        network =
            std::make_unique<NetworkMonitor>(std::make_unique<platform::ManualNetworkPathSource>());
        tokens = std::make_unique<test::ScriptedTokenSource>();
        clock = std::make_unique<platform::ManualClock>();
        const QUrl base = tmdbServer.url();
        retry = std::make_unique<ServerRetry>(*tokens, *network, base, *clock);
        tmdb = std::make_unique<TMDB::TMDBClient>(base, u"1.0"_s, *tokens, *retry, *clock);
        keys = std::make_unique<ApiKeyCache>(ApiKeyCache::secretStoreReader(secrets));
        shortcut = FakeShortcut();
        classification = FakeClassification();
        finalProcessing = FakeFinalProcessing();
        memo = CountingMemo();
        engine = std::make_unique<AppRenamerEngine>(*tmdb, ai, secrets, *keys, settings(), *clock);
        engine->setStages({&shortcut, &classification, &finalProcessing, &memo});
        folder = std::make_unique<test::TempFolder>();
        settings().setSkipKeywordsEnabled(false);
        settings().setMinimumMediaDurationEnabled(false);
    }

    void cleanup()
    {
        engine.reset();
        tmdb.reset();
        retry.reset();
    }

    // Files come out grouped by the step that ended them, each group in input order; the batch
    // runs before anyone reads.
    void elementsComeOutByStepThenInInputOrder()
    {
        settings().setSkipKeywords({u"NCOP"_s, u"sample"_s});
        settings().setSkipKeywordsEnabled(true);
        settings().setMinimumMediaDurationEnabled(true);
        settings().setMinimumMediaDurationMinutes(15);
        const QString exact = silence(*folder, u"Film.A.mkv"_s, u"900"_s);
        const QString trailer = silence(*folder, u"Trailer.mkv"_s, u"899.5"_s);
        // Short, but still being written: it stays, with no length recorded.
        const QString growing = silence(*folder, u"Show.Samples.mkv"_s, u"60"_s);
        writeFile(folder->filePath(u"Cached.mkv"_s), "known");
        QVERIFY(!exact.isEmpty() && !trailer.isEmpty() && !growing.isEmpty());
        RenamerResult known;
        known.newURL = QUrl::fromLocalFile(u"/library/Known (2001).mkv"_s);
        engine->rememberResult(pair(u"Cached.mkv"_s).fileURL, known);
        const test::LogWatch log;

        RenamerBatchStream stream = engine->processFiles(
            {pair(u"Film.A.mkv"_s), pair(u"Show.NCOP2.mkv"_s), pair(u"Trailer.mkv"_s),
             pair(u"Cached.mkv"_s), pair(u"Show.Samples.mkv"_s)});
        QCOMPARE(stream.buffered(), 1); // the skipped file, before any read
        QTRY_COMPARE(clock->pendingSleepers(), 4);
        QFile more(growing);
        QVERIFY(more.open(QIODevice::Append) && more.write(QByteArray(4096, '\x80')) == 4096);
        more.close();
        clock->advance(2s);

        const QList<RenamerBatchElement> elements = readAll(std::move(stream));
        QStringList texts;
        for (const RenamerBatchElement &element : elements)
            texts << text(element);
        QCOMPARE(texts,
                 (QStringList {
                     u"failed Show.NCOP2.mkv: File not processable: Skipped: matched skip keyword "
                     u"'NCOP'. Files containing NCOP, NCED, or sample keywords are not real "
                     u"episodes."_s,
                     u"failed Trailer.mkv: File not processable: Skipped: media duration (15m) is "
                     u"below the 15-minute minimum. This is likely a trailer or fake release."_s,
                     u"ok Cached.mkv -> /library/Known (2001).mkv"_s,
                     u"ok Film.A.mkv -> /library/Film.A.mkv"_s,
                     u"ok Show.Samples.mkv -> /library/Show.Samples.mkv"_s,
                 }));
        const QStringList lines = log.lines();
        QVERIFY(
            lines.contains(u"[INFO] Skipping 'Show.NCOP2.mkv' — matched skip keyword 'NCOP'"_s));
        QVERIFY(lines.contains(
            u"[INFO] Skipping 'Trailer.mkv' — duration 15m is below minimum 15m threshold"_s));
        QVERIFY(lines.contains(
            u"[INFO] Successfully processed 'Film.A.mkv'. New name: 'Film.A.mkv'"_s));
        QCOMPARE(engine->fileDurationCache(),
                 (QHash<QUrl, double> {{pair(u"Film.A.mkv"_s).fileURL, 900.0},
                                       {pair(u"Trailer.mkv"_s).fileURL, 899.5}}));
        QCOMPARE(classification.prepared,
                 (QList<QStringList> {{u"Film.A.mkv"_s, u"Show.Samples.mkv"_s}}));
    }

    void gateSwitchedOffProbesNothing_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("minutes");
        QTest::newRow("switched off") << false << 15;
        QTest::newRow("zero minutes") << true << 0;
    }

    void gateSwitchedOffProbesNothing()
    {
        QFETCH(bool, enabled);
        QFETCH(int, minutes);
        settings().setMinimumMediaDurationEnabled(enabled);
        settings().setMinimumMediaDurationMinutes(minutes);
        const QString trailer = silence(*folder, u"Trailer.mkv"_s, u"30"_s);
        QVERIFY(!trailer.isEmpty());

        const QList<RenamerBatchElement> elements =
            readAll(engine->processFiles({pair(u"Trailer.mkv"_s)}));
        QCOMPARE(elements.size(), 1);
        QVERIFY(elements.first().succeeded());
        QCOMPARE(clock->pendingSleepers(), 0);
        QVERIFY(engine->fileDurationCache().isEmpty());
    }

    // A remembered result answers only while the file is the one it was made for.
    void rememberedResultFollowsTheFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("answeredFromMemory");
        QTest::newRow("unchanged") << u""_s << true;
        QTest::newRow("same file through a '.' segment") << u"dot"_s << true;
        QTest::newRow("new download: other size") << u"size"_s << false;
        QTest::newRow("new download: same size, other time") << u"time"_s << false;
    }

    void rememberedResultFollowsTheFile()
    {
        QFETCH(QString, change);
        QFETCH(bool, answeredFromMemory);
        const QString path = folder->filePath(u"Film.mkv"_s);
        writeFile(path, "first download");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime written = QDateTime::currentDateTimeUtc().addSecs(-3600);
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        file.close();

        const QList<RenamerBatchElement> first =
            readAll(engine->processFiles({pair(u"Film.mkv"_s)}));
        QCOMPARE(finalProcessing.processed.size(), 1);

        FilePair again = pair(u"Film.mkv"_s);
        if (change == u"dot")
            again.fileURL = QUrl::fromLocalFile(folder->path() + u"/./Film.mkv"_s);
        if (change == u"size")
            writeFile(path, "second, longer download");
        if (change == u"time") {
            writeFile(path, "second download");
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(written.addSecs(60), QFileDevice::FileModificationTime));
            file.close();
        }
        const QList<RenamerBatchElement> second = readAll(engine->processFiles({again}));
        QCOMPARE(second.size(), 1);
        QCOMPARE(second.first().fileURL, again.fileURL);
        QCOMPARE(finalProcessing.processed.size(), answeredFromMemory ? 1 : 2);
        QCOMPARE(second.first().result->id == first.first().result->id, answeredFromMemory);
    }

    void shortcutOutcomes()
    {
        const WatchlistItem film = item(603);
        const WatchlistItem series = item(1399);
        for (const QString &name :
             {u"A.mkv"_s, u"B.mkv"_s, u"C.mkv"_s, u"D.mkv"_s, u"E.mkv"_s, u"F.mkv"_s})
            writeFile(folder->filePath(name), name.toUtf8());
        shortcut.items = {{u"B.mkv"_s, film},
                          {u"C.mkv"_s, series},
                          {u"D.mkv"_s, series},
                          {u"E.mkv"_s, series},
                          {u"F.mkv"_s, film}};
        shortcut.verdicts = {{u"B.mkv"_s, FakeShortcut::Verdict::passOn},
                             {u"C.mkv"_s, FakeShortcut::Verdict::identify},
                             {u"D.mkv"_s, FakeShortcut::Verdict::fail},
                             {u"E.mkv"_s, FakeShortcut::Verdict::throwError},
                             {u"F.mkv"_s, FakeShortcut::Verdict::identify}};
        classification.failing = {u"A.mkv"_s};
        const test::LogWatch log;

        const QList<RenamerBatchElement> elements =
            readAll(engine->processFiles({pair(u"A.mkv"_s), pair(u"B.mkv"_s), pair(u"C.mkv"_s),
                                          pair(u"D.mkv"_s), pair(u"E.mkv"_s), pair(u"F.mkv"_s)}));
        QStringList texts;
        for (const RenamerBatchElement &element : elements)
            texts << text(element);
        QCOMPARE(texts,
                 (QStringList {
                     u"ok C.mkv -> /requests/C.mkv"_s,
                     u"failed D.mkv: Could not find a suitable match for this file."_s,
                     u"ok F.mkv -> /requests/F.mkv"_s,
                     u"failed A.mkv: "_s
                         + describeRenamerFailure(std::make_exception_ptr(
                             OpenAIError::requestFailed(u"model overloaded"_s, 503))),
                     u"ok B.mkv -> /library/B.mkv"_s,
                     u"ok E.mkv -> /library/E.mkv"_s,
                 }));
        QCOMPARE(shortcut.refreshes, 1);
        QCOMPARE(shortcut.prewarmed, (QList<QList<QUuid>> {{film.id, series.id}}));
        QVERIFY(log.lines().contains(u"[ERROR] Processing pipeline failed for 'A.mkv': "_s
                                     + texts.at(3).mid(u"failed A.mkv: "_s.size())));
        // Identified files are remembered, failures are not.
        QVERIFY(engine->cachedResult(pair(u"C.mkv"_s).fileURL));
        QVERIFY(engine->cachedResult(pair(u"B.mkv"_s).fileURL));
        QVERIFY(!engine->cachedResult(pair(u"A.mkv"_s).fileURL));
        QVERIFY(!engine->cachedResult(pair(u"D.mkv"_s).fileURL));
    }

    void failingShortcutSendsFilesToTheAI()
    {
        writeFile(folder->filePath(u"A.mkv"_s), "a");
        shortcut.items = {{u"A.mkv"_s, item(603)}};
        shortcut.failing = true;
        const test::LogWatch log;

        const QList<RenamerBatchElement> elements =
            readAll(engine->processFiles({pair(u"A.mkv"_s)}));
        QCOMPARE(elements.size(), 1);
        QCOMPARE(text(elements.first()), u"ok A.mkv -> /library/A.mkv"_s);
        QVERIFY(log.lines().contains(u"[WARNING] Request-list shortcut: looking up 'A.mkv' failed: "
                                     u"File not processable: Sonarr is away"_s));
    }

    void emptyBatchStillRefreshesTheReleaseMap()
    {
        QVERIFY(readAll(engine->processFiles({})).isEmpty());
        QCOMPARE(shortcut.refreshes, 1);
        QVERIFY(classification.prepared.isEmpty());
    }

    void batchOutlivesItsReader()
    {
        settings().setMinimumMediaDurationEnabled(true);
        settings().setMinimumMediaDurationMinutes(1);
        writeFile(folder->filePath(u"Film.mkv"_s), "not media");
        engine->processFiles({pair(u"Film.mkv"_s)}); // the stream is dropped at once
        QTRY_COMPARE(clock->pendingSleepers(), 1);
        clock->advance(2s);
        QTRY_COMPARE(finalProcessing.processed, QStringList {u"Film.mkv"_s});
        QVERIFY(engine->cachedResult(pair(u"Film.mkv"_s).fileURL));
    }

    void maintenance()
    {
        for (const QString &name : {u"Series.mkv"_s, u"Film.mkv"_s, u"Other.mkv"_s})
            writeFile(folder->filePath(name), name.toUtf8());
        engine->rememberResult(pair(u"Series.mkv"_s).fileURL, matchedTo(7, TMDBMediaKind::series));
        // Film and series ids are separate number spaces, but a purge goes by the number alone.
        engine->rememberResult(pair(u"Film.mkv"_s).fileURL, matchedTo(7, TMDBMediaKind::movie));
        engine->rememberResult(pair(u"Other.mkv"_s).fileURL, matchedTo(9, TMDBMediaKind::series));
        engine->seasonDetailsCache().insert(7, {});
        engine->seasonDetailsCache().insert(9, {});
        engine->episodeIndexCache().insert(7, {});
        engine->sonarrEpisodeCache().insert(70, {});
        engine->fileDurationCache().insert(pair(u"Film.mkv"_s).fileURL, 5400);
        const test::LogWatch log;

        engine->purgeCaches(7, u"Show"_s);
        QCOMPARE(engine->fileCache().count(), 1);
        QVERIFY(engine->cachedResult(pair(u"Other.mkv"_s).fileURL));
        QCOMPARE(engine->seasonDetailsCache().keys(), QList<qint64> {9});
        QCOMPARE(engine->episodeIndexCache().count(), 0);
        QCOMPARE(engine->sonarrEpisodeCache().count(), 1);
        QCOMPARE(engine->fileDurationCache().size(), 1);
        QCOMPARE(memo.tieBreakClears, 1);
        QCOMPARE(memo.titleClears, 1);
        QCOMPARE(
            log.lines(),
            QStringList {
                u"[INFO] Cleared 2 in-memory cache entries for series 'Show' (TMDB ID: 7)."_s});

        engine->purgeCaches(8, u"Nothing stored"_s);
        QCOMPARE(memo.tieBreakClears, 2);
        QCOMPARE(log.lines().size(), 1);

        engine->sourceTitleToWatchlistItem().insert(u"show.s01e01"_s, item(9));
        engine->sourceTitleCacheTime() = 42s;
        engine->clearCaches();
        QCOMPARE(engine->fileCache().count(), 0);
        QCOMPARE(engine->seasonDetailsCache().count(), 0);
        QCOMPARE(engine->sonarrEpisodeCache().count(), 0);
        QVERIFY(engine->fileDurationCache().isEmpty());
        QVERIFY(engine->sourceTitleToWatchlistItem().isEmpty());
        QCOMPARE(engine->sourceTitleCacheTime(), std::optional<std::chrono::nanoseconds>(42s));
        QCOMPARE(memo.titleClears, 3);
        QCOMPARE(log.lines().last(), u"[INFO] In-memory file and season details cache cleared."_s);
    }

    void seasonDetailsComeFromTMDBInEnglish()
    {
        tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/*"_s)
            .handle([](const test::RecordedRequest &request) {
                const qint64 season = request.path.section(u'/', -1).toLongLong();
                return test::FakeAnswer::json(200, QJsonObject {{u"season_number"_s, season}});
            });
        QList<TMDB::TMDBTVDetails::Season> seasons(3);
        seasons[0].seasonNumber = 0;
        seasons[2].seasonNumber = 1;

        const QList<TMDB::TMDBSeasonDetails> details =
            test::runTask(engine->fetchAllSeasonDetails(1399, seasons));
        QList<qint64> numbers;
        for (const TMDB::TMDBSeasonDetails &season : details)
            numbers << season.seasonNumber.value_or(-1);
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers, (QList<qint64> {0, 1}));
        QCOMPARE(tmdbServer.requests().size(), 2);
        for (const test::RecordedRequest &request : tmdbServer.requests())
            QCOMPARE(request.query.queryItemValue(u"language"_s), u"en-US"_s);
    }

    void episodeIndexBuildIsClaimedOnce()
    {
        AppRenamerEngine::EpisodeIndexBuilder &builder = engine->episodeIndexBuilder();
        QVERIFY(builder.beginBuilding(1399));
        QVERIFY(!builder.beginBuilding(1399));
        QVERIFY(builder.beginBuilding(60574));
        engine->releaseEpisodeIndexBuild(1399);
        engine->releaseEpisodeIndexBuild(1399);
        QVERIFY(builder.beginBuilding(1399));
    }
};

QTEST_GUILESS_MAIN(TestRenamerEngine)
#include "tst_renamerengine.moc"
