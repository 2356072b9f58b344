#include "platform/Http.h"
#include "renamer/choice/AICallMemo.h"
#include "support/RunTask.h"
#include "support/StubOpenAIClient.h"
#include "support/TaskProbe.h"

#include <QCoroFuture>
#include <QtTest>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// Counts the questions it is asked and answers each with the question's own words, so a test
// sees whose arguments reached the AI. While `gate` is set, answers wait for it to finish.
class CountingAI : public test::StubOpenAIClient
{
public:
    int tieBreaks = 0;
    int corrections = 0;
    int enrichments = 0;
    int failuresLeft = 0; // the next this many questions fail
    std::optional<QFuture<void>> gate;

    QCoro::Task<TieBreakerResult> breakTie(QString fileName, QString, QStringList,
                                           QList<qint64> ids, platform::CancellationToken) override
    {
        ++tieBreaks;
        co_await waitForGate();
        failIfScripted();
        co_return TieBreakerResult {ids.value(0), fileName};
    }
    QCoro::Task<QString> correctTitle(QString query, QString fileName, QString,
                                      platform::CancellationToken) override
    {
        ++corrections;
        co_await waitForGate();
        failIfScripted();
        co_return query + u" | "_s + fileName;
    }
    QCoro::Task<QString> enrichMovieQuery(QString query, platform::CancellationToken) override
    {
        ++enrichments;
        co_await waitForGate();
        failIfScripted();
        co_return query + u" enriched"_s;
    }

private:
    QCoro::Task<> waitForGate()
    {
        if (gate) {
            const QFuture<void> wait = *gate;
            co_await wait;
        }
    }
    void failIfScripted()
    {
        if (failuresLeft > 0) {
            --failuresLeft;
            throw std::runtime_error("AI job failed");
        }
    }
};

const QStringList lines {u"1. Show (2010)"_s, u"2. Show (2020)"_s};
const QList<qint64> ids {11, 22};

} // namespace

class TestAICallMemo : public QObject
{
    Q_OBJECT

private slots:
    void seasonScopedKey_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("key");
        QTest::newRow("dotted SxxEyy") << u"Show.Name.S02E05.1080p.mkv"_s << u"show.name s2"_s;
        QTest::newRow("other episode, same key")
            << u"Show.Name.S02E06.720p.mkv"_s << u"show.name s2"_s;
        QTest::newRow("NxNN") << u"Show Name 1x05.mkv"_s << u"show name s1"_s;
        QTest::newRow("separated episode") << u"Show.Name.S02.E05.mkv"_s << u"show.name s2"_s;
        QTest::newRow("marker first keeps the name") << u"S01E01.mkv"_s << u"s01e01.mkv"_s;
        QTest::newRow("only punctuation before") << u"[ S01E01.mkv"_s << u"[ s01e01.mkv"_s;
        QTest::newRow("no marker")
            << u"[Group] Show - 03 [1080p].mkv"_s << u"[group] show - 03 [1080p].mkv"_s;
        QTest::newRow("NxNN inside a number is no marker")
            << u"Show 1x0512.mkv"_s << u"show 1x0512.mkv"_s;
    }
    void seasonScopedKey()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, key);
        QCOMPARE(AICallMemo::seasonScopedKey(fileName), key);
    }

    void episodesOfOneSeasonShareOneCall()
    {
        AICallMemo memo;
        CountingAI ai;
        const auto first = test::runTask(
            memo.tieBreak(u"Show.Name.S02E05.1080p.mkv"_s, u"Show"_s, lines, ids, &ai));
        const auto second = test::runTask(
            memo.tieBreak(u"Show.Name.S02E06.720p.mkv"_s, u"SHOW"_s, lines, ids, &ai));
        QCOMPARE(ai.tieBreaks, 1);
        // The answer given for the episode that asked first.
        QCOMPARE(second, first);
        QCOMPARE(second.confidence, u"Show.Name.S02E05.1080p.mkv"_s);

        test::runTask(memo.tieBreak(u"Show.Name.S03E01.mkv"_s, u"Show"_s, lines, ids, &ai));
        QCOMPARE(ai.tieBreaks, 2);
    }

    void requestsInFlightJoinOneCall()
    {
        AICallMemo memo;
        CountingAI ai;
        QPromise<void> gate;
        ai.gate = gate.future();
        gate.start();
        const auto first =
            test::start(memo.correctedTitle(u"Titel"_s, u"a.S01E01.mkv"_s, u"series/anime"_s, &ai));
        const auto second =
            test::start(memo.correctedTitle(u"titel"_s, u"a.S01E02.mkv"_s, u"series/anime"_s, &ai));
        QVERIFY(!first->done && !second->done);
        gate.finish();
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(ai.corrections, 1);
        QCOMPARE(*first->value, u"Titel | a.S01E01.mkv"_s);
        QCOMPARE(*second->value, *first->value);
    }

    void differentQuestionsAskAgain_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("candidateLines");
        QTest::addColumn<QList<qint64>>("candidateIds");
        QTest::addColumn<int>("calls");
        QTest::newRow("same question, title case differs") << u"SHOW"_s << lines << ids << 1;
        QTest::newRow("lines in another order")
            << u"Show"_s << QStringList {lines[1], lines[0]} << ids << 2;
        QTest::newRow("one candidate more")
            << u"Show"_s << lines << QList<qint64> {11, 22, 33} << 2;
        QTest::newRow("other title") << u"Show Two"_s << lines << ids << 2;
    }
    void differentQuestionsAskAgain()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, candidateLines);
        QFETCH(QList<qint64>, candidateIds);
        QFETCH(int, calls);
        AICallMemo memo;
        CountingAI ai;
        test::runTask(memo.tieBreak(u"Show.S01E01.mkv"_s, u"Show"_s, lines, ids, &ai));
        test::runTask(
            memo.tieBreak(u"Show.S01E01.mkv"_s, title, candidateLines, candidateIds, &ai));
        QCOMPARE(ai.tieBreaks, calls);
    }

    void titleKeysKeepKindAndQueryCase()
    {
        AICallMemo memo;
        CountingAI ai;
        test::runTask(memo.correctedTitle(u"Title"_s, u"f.mkv"_s, u"movie"_s, &ai));
        test::runTask(memo.correctedTitle(u"Title"_s, u"f.mkv"_s, u"series/anime"_s, &ai));
        QCOMPARE(ai.corrections, 2);
        test::runTask(memo.enrichedQuery(u"Query"_s, &ai));
        QCOMPARE(test::runTask(memo.enrichedQuery(u"query"_s, &ai)), u"query enriched"_s);
        QCOMPARE(ai.enrichments, 2);
    }

    void failedCallIsNotRemembered()
    {
        AICallMemo memo;
        CountingAI ai;
        ai.failuresLeft = 1;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 test::runTask(memo.enrichedQuery(u"q"_s, &ai)));
        QCOMPARE(test::runTask(memo.enrichedQuery(u"q"_s, &ai)), u"q enriched"_s);
        QCOMPARE(ai.enrichments, 2);
        test::runTask(memo.enrichedQuery(u"q"_s, &ai));
        QCOMPARE(ai.enrichments, 2);
    }

    void joinerOfFailedCallAsksAgainUnlessCancelled_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("asks with its own words") << false;
        QTest::newRow("cancelled caller stops") << true;
    }
    void joinerOfFailedCallAsksAgainUnlessCancelled()
    {
        QFETCH(bool, cancelled);
        AICallMemo memo;
        CountingAI ai;
        ai.failuresLeft = 1;
        QPromise<void> gate;
        ai.gate = gate.future();
        gate.start();
        platform::CancellationSource source;
        const auto starter =
            test::start(memo.correctedTitle(u"T"_s, u"s.S01E01.mkv"_s, u"movie"_s, &ai));
        const auto joiner = test::start(
            memo.correctedTitle(u"T"_s, u"s.S01E02.mkv"_s, u"movie"_s, &ai, source.token()));
        if (cancelled)
            source.cancel();
        gate.finish();
        QTRY_VERIFY(starter->done && joiner->done);
        QVERIFY(test::errorOf<std::runtime_error>(*starter));
        if (cancelled) {
            const auto error = test::errorOf<platform::HttpError>(*joiner);
            QVERIFY(error);
            QCOMPARE(error->kind(), platform::HttpError::Kind::cancelled);
            QCOMPARE(ai.corrections, 1);
        } else {
            QVERIFY(!joiner->error);
            QCOMPARE(*joiner->value, u"T | s.S01E02.mkv"_s);
            QCOMPARE(ai.corrections, 2);
        }
    }

    void fullCacheForgetsLeastRecentlyUsed()
    {
        AICallMemo memo;
        CountingAI ai;
        test::runTask(memo.tieBreak(u"kept.mkv"_s, u"Show"_s, lines, ids, &ai));
        // Corrections and enrichments share one cache of 200; tie-breaks have their own.
        for (int i = 0; i < AICallMemo::capacity - 1; ++i)
            test::runTask(memo.correctedTitle(u"t%1"_s.arg(i), u"f.mkv"_s, u"movie"_s, &ai));
        test::runTask(memo.enrichedQuery(u"q"_s, &ai));
        test::runTask(memo.correctedTitle(u"t0"_s, u"f.mkv"_s, u"movie"_s, &ai)); // a use
        test::runTask(memo.enrichedQuery(u"new"_s, &ai)); // pushes out the oldest, t1
        QCOMPARE(ai.corrections, AICallMemo::capacity - 1);

        test::runTask(memo.correctedTitle(u"t0"_s, u"f.mkv"_s, u"movie"_s, &ai));
        QCOMPARE(ai.corrections, AICallMemo::capacity - 1);
        test::runTask(memo.correctedTitle(u"t1"_s, u"f.mkv"_s, u"movie"_s, &ai));
        QCOMPARE(ai.corrections, AICallMemo::capacity);
        test::runTask(memo.tieBreak(u"kept.mkv"_s, u"Show"_s, lines, ids, &ai));
        QCOMPARE(ai.tieBreaks, 1);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestAICallMemo)
#include "tst_aicallmemo.moc"
