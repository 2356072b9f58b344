#include "arr/ApiKeyCache.h"
#include "backend/NetworkMonitor.h"
#include "backend/OpenAIError.h"
#include "backend/ServerRetry.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/MemorySecretStore.h"
#include "platform/NetworkPathSource.h"
#include "renamer/classify/AIClassifier.h"
#include "renamer/classify/FinalProcessingHandOff.h"
#include "renamer/engine/FinalResolution.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/search/TitleSearchSteps.h"
#include "support/FakeHttpServer.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "support/SettingsStoreFixture.h"
#include "support/StubOpenAIClient.h"
#include "support/TempFolder.h"
#include "tmdb/TMDBClient.h"

#include <QFile>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

// The AI service is overloaded for every question but a lone one about `answered`.
class BusyAI final : public test::StubOpenAIClient
{
public:
    QString answered;
    QList<QStringList> asked;

    QCoro::Task<QList<AINormalizationResult>>
    classifyAndNormalize(QStringList names, platform::CancellationToken) override
    {
        asked.append(names);
        if (names != QStringList {answered})
            throw OpenAIError::proxyBusy();
        AINormalizationResult answer;
        answer.inputFilename = names.first();
        answer.category = AICategory::SERIES;
        answer.canonicalTitle = u"Show"_s;
        co_return QList<AINormalizationResult> {answer};
    }
};

class ShowSearch final : public TitleMatching
{
public:
    QCoro::Task<TitleMatchOutcome> searchAndMatchTMDB(ParsedInfo parsed, QString,
                                                      std::optional<QUrl>,
                                                      std::optional<qint64>) override
    {
        TitleMatchOutcome outcome;
        outcome.match.id = 1;
        outcome.match.title = u"Show"_s;
        outcome.parsedInfo = parsed;
        co_return outcome;
    }
};

class LibraryResolution final : public FinalResolution
{
public:
    QCoro::Task<RenamerResult> finalizeResult(TMDBSearchResult match, QList<TMDBSearchResult>,
                                              QUrl fileURL, ParsedInfo parsed, QUrl,
                                              std::optional<AudioTrackLanguages>) override
    {
        RenamerResult result;
        result.originalURL = fileURL;
        result.chosenMatch = match;
        result.newURL = QUrl::fromLocalFile(
            u"/library/Show/S%1E%2.mkv"_s.arg(QString::number(parsed.season.value_or(0)),
                                              QString::number(parsed.episode.value_or(0))));
        co_return result;
    }
};

} // namespace

class TestAIStepInEngine : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    test::FakeHttpServer tmdbServer;

private slots:
    void initTestCase() { settingsFixture.start(); }
    void cleanupTestCase() { platform::Http::releaseManager(); }

    // With the service down every file of every chunk is still asked alone, each failure is its
    // file's, and the stream ends; the one answered file is named and remembered.
    void busyServiceFailsFilesOneByOne()
    {
        NetworkMonitor network(std::make_unique<platform::ManualNetworkPathSource>());
        test::ScriptedTokenSource tokens;
        platform::ManualClock clock;
        ServerRetry retry(tokens, network, tmdbServer.url(), clock);
        TMDB::TMDBClient tmdb(tmdbServer.url(), u"1.0"_s, tokens, retry, clock);
        platform::MemorySecretStore secrets;
        ApiKeyCache keys(ApiKeyCache::secretStoreReader(secrets));
        KivoSettingsStore &settings = *settingsFixture.store;
        settings.setSkipKeywordsEnabled(false);
        settings.setMinimumMediaDurationEnabled(false);

        BusyAI ai;
        ai.answered = u"Show.S01E05.mkv"_s;
        AppRenamerEngine engine(tmdb, ai, secrets, keys, settings, clock);
        AIClassifier classifier(ai);
        ShowSearch search;
        LibraryResolution resolution;
        FinalProcessingHandOff handOff(ai, engine.sourceTitleToWatchlistItem(), search, resolution);
        engine.setStages({nullptr, &classifier, &handOff, nullptr});

        const test::TempFolder folder;
        QList<FilePair> files;
        QStringList names;
        for (int i = 1; i <= 12; ++i) {
            names.append(u"Show.S01E%1.mkv"_s.arg(i, 2, 10, QChar(u'0')));
            QFile file(folder.filePath(names.last()));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("video") == 5);
            files.append(
                {QUrl::fromLocalFile(file.fileName()), QUrl::fromLocalFile(folder.path())});
        }
        const test::LogWatch log;
        RenamerBatchStream stream = engine.processFiles(files);
        QStringList outcomes;
        while (const std::optional<RenamerBatchElement> element = test::runTask(stream.next())) {
            outcomes.append(element->fileURL.fileName() + u": "_s
                            + (element->succeeded() ? element->result->newURL.path()
                                                    : describeRenamerFailure(element->error)));
        }

        QList<QStringList> expectedQuestions {names.mid(0, 10)};
        for (int i = 0; i < 10; ++i)
            expectedQuestions.append({names[i]});
        expectedQuestions.append(names.mid(10));
        expectedQuestions.append({names[10]});
        expectedQuestions.append({names[11]});
        QCOMPARE(ai.asked, expectedQuestions);

        const QString busy = OpenAIError::proxyBusy().errorDescription();
        QStringList expected;
        for (const QString &name : std::as_const(names))
            expected.append(name + u": "_s
                            + (name == ai.answered ? u"/library/Show/S1E5.mkv"_s : busy));
        QCOMPARE(outcomes, expected);
        const QStringList lines = log.lines();
        const QStringList chunkWarnings = lines.filter(u"AI chunk of"_s);
        QCOMPARE(chunkWarnings.size(), 2);
        // A file is announced before its chunk is asked about.
        QCOMPARE(lines.indexOf(u"[INFO] Starting AI processing for 'Show.S01E01.mkv'"_s) + 1,
                 lines.indexOf(chunkWarnings.first()));
        QCOMPARE(lines.filter(u"Processing pipeline failed for"_s).size(), 11);
        QCOMPARE(engine.cachedResult(files[4].fileURL)->newURL.path(), u"/library/Show/S1E5.mkv"_s);
    }
};

QTEST_GUILESS_MAIN(TestAIStepInEngine)
#include "tst_aistepinengine.moc"
