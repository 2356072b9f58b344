#include "CoordinatorFixture.h"
#include "backend/OpenAIError.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString armedText = u"Renaming service unavailable — retrying automatically"_s;

QUrl download(const QString &name)
{
    return QUrl::fromLocalFile(u"/downloads/"_s + name);
}

// A file the AI service could not take because it was down.
RenamerBatchElement unavailable(const QString &name)
{
    return {download(name), std::nullopt, std::make_exception_ptr(OpenAIError::proxyBusy())};
}

// Lists the scripted answers as one batch and lets it end.
void listAnswers(CoordinatorFixture &fixture, const QList<RenamerBatchElement> &answers)
{
    QList<FilePair> pairs;
    for (const RenamerBatchElement &element : answers)
        pairs.append(pairOf(element.fileURL));
    fixture.engine.scripted = answers;
    runTask(fixture.coordinator->processFiles(pairs));
    fixture.engine.scripted.clear();
}

QStringList rowFiles(const RenamerCoordinator &coordinator)
{
    QStringList names;
    for (const BeforeAfterItem &item : coordinator.beforeAfter())
        names.append(item.beforeURL.fileName());
    return names;
}

QStringList batchFiles(const QList<FilePair> &batch)
{
    QStringList names;
    for (const FilePair &pair : batch)
        names.append(pair.fileURL.fileName());
    return names;
}

QString messageOf(const RenamerCoordinator &coordinator, const QString &name)
{
    for (const BeforeAfterItem &item : coordinator.beforeAfter())
        if (item.beforeURL.fileName() == name)
            return item.message;
    return {};
}

OpenAIError unreadable()
{
    return OpenAIError::decodingFailed(u"unreadable"_s);
}

// Rows a.mkv and c.mkv wait for the service; b.mkv failed too, but the service answered;
// ok.mkv was identified.
void armWithMixedRows(CoordinatorFixture &fixture)
{
    listAnswers(fixture,
                {unavailable(u"a.mkv"_s),
                 {download(u"b.mkv"_s), std::nullopt, std::make_exception_ptr(unreadable())},
                 unavailable(u"c.mkv"_s),
                 answer(identified(u"ok.mkv"_s, u"Ok (2001).mkv"_s))});
}

} // namespace

class TestRenamerRetry : public QObject
{
    Q_OBJECT

private slots:
    void theCountdownTicksEverySecondThenQueuesTheFilesAgain()
    {
        CoordinatorFixture fixture;
        QAbstractItemModelTester tester(fixture.coordinator.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        RenamerCoordinator &coordinator = *fixture.coordinator;
        armWithMixedRows(fixture);

        QVERIFY(coordinator.isAwaitingRetry());
        QCOMPARE(coordinator.retryCountdownSeconds(), RenamerCoordinator::retryDelaySeconds);
        QCOMPARE(coordinator.rowsAwaitingAutoRetry(), (QList<int> {0, 2}));
        QCOMPARE(messageOf(coordinator, u"a.mkv"_s), armedText);
        QCOMPARE(messageOf(coordinator, u"b.mkv"_s), unreadable().errorDescription());

        fixture.settings.clock.advance(1s);
        QCOMPARE(coordinator.retryCountdownSeconds(), 1799);
        for (const QString &name : {u"a.mkv"_s, u"c.mkv"_s})
            QCOMPARE(messageOf(coordinator, name),
                     u"Renaming service unavailable — retrying in 29m 59s"_s);
        QCOMPARE(messageOf(coordinator, u"b.mkv"_s), unreadable().errorDescription());

        fixture.settings.clock.advance(1739s);
        QCOMPARE(messageOf(coordinator, u"c.mkv"_s),
                 u"Renaming service unavailable — retrying in 1m 0s"_s);
        fixture.settings.clock.advance(1s);
        QCOMPARE(messageOf(coordinator, u"c.mkv"_s),
                 u"Renaming service unavailable — retrying in 59s"_s);

        coordinator.setSelectedIndices({1, 3});
        fixture.engine.scripted = {answer(identified(u"a.mkv"_s, u"A (2001).mkv"_s)),
                                   answer(identified(u"c.mkv"_s, u"C (2001).mkv"_s))};
        LogWatch log;
        fixture.settings.clock.advance(59s);

        QTRY_COMPARE(fixture.engine.batches.size(), 2);
        // The waiting rows left the list and their files went back, last row first.
        QCOMPARE(batchFiles(fixture.engine.batches.last()), (QStringList {u"c.mkv"_s, u"a.mkv"_s}));
        QCOMPARE(fixture.engine.batches.last().first().scopeURL,
                 QUrl::fromLocalFile(u"/downloads"_s));
        QVERIFY(log.lines().contains(
            u"[INFO] Auto-retrying 2 file(s) after service unavailability."_s));
        QTRY_COMPARE(rowFiles(coordinator),
                     (QStringList {u"b.mkv"_s, u"ok.mkv"_s, u"a.mkv"_s, u"c.mkv"_s}));
        QVERIFY(!coordinator.isAwaitingRetry());
        QCOMPARE(coordinator.retryCountdownSeconds(), 0);
        QVERIFY(coordinator.selectedIndices().isEmpty());
    }

    void everyFailedBatchArmsTheCountdownAfresh()
    {
        CoordinatorFixture fixture;
        RenamerCoordinator &coordinator = *fixture.coordinator;
        listAnswers(fixture,
                    {{download(u"b.mkv"_s), std::nullopt, std::make_exception_ptr(unreadable())}});
        QVERIFY(!coordinator.isAwaitingRetry());
        QCOMPARE(coordinator.retryCountdownSeconds(), 0);
        QCOMPARE(messageOf(coordinator, u"b.mkv"_s), unreadable().errorDescription());

        listAnswers(fixture, {unavailable(u"a.mkv"_s)});
        fixture.settings.clock.advance(10s);
        QCOMPARE(coordinator.retryCountdownSeconds(), 1790);
        listAnswers(fixture, {unavailable(u"e.mkv"_s)});

        QCOMPARE(coordinator.retryCountdownSeconds(), RenamerCoordinator::retryDelaySeconds);
        QCOMPARE(coordinator.rowsAwaitingAutoRetry(), (QList<int> {1, 2}));
        QCOMPARE(messageOf(coordinator, u"a.mkv"_s), armedText);
        // Only the new countdown ticks.
        fixture.settings.clock.advance(1s);
        QCOMPARE(coordinator.retryCountdownSeconds(), 1799);
    }

    void aCountdownEndsWhenNothingWaitsForIt_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("rows"); // the rows the action removes
        QTest::addColumn<bool>("goesOn");

        QTest::newRow("cancelled") << u"cancel"_s << QList<int>() << false;
        QTest::newRow("list cleared") << u"clear"_s << QList<int>() << false;
        QTest::newRow("one waiting row removed, another still waits")
            << u"removeItem"_s << QList<int> {0} << true;
        QTest::newRow("a row that does not wait removed")
            << u"removeItem"_s << QList<int> {1} << true;
        QTest::newRow("every waiting row removed")
            << u"removeSelected"_s << QList<int> {0, 2} << false;
        QTest::newRow("every waiting row removed by the model")
            << u"removeRows"_s << QList<int> {0, 1, 2} << false;
    }

    void aCountdownEndsWhenNothingWaitsForIt()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, rows);
        QFETCH(bool, goesOn);
        CoordinatorFixture fixture;
        RenamerCoordinator &coordinator = *fixture.coordinator;
        armWithMixedRows(fixture);
        fixture.settings.clock.advance(1s);

        if (action == u"cancel"_s) {
            coordinator.cancelRetry();
        } else if (action == u"clear"_s) {
            coordinator.clearAll();
        } else if (action == u"removeItem"_s) {
            coordinator.removeItem(rows.first());
        } else if (action == u"removeSelected"_s) {
            coordinator.setSelectedIndices(rows);
            coordinator.removeSelected();
        } else {
            QVERIFY(coordinator.removeRows(rows.first(), int(rows.size())));
        }
        fixture.settings.clock.advance(1s);

        QCOMPARE(coordinator.isAwaitingRetry(), goesOn);
        QCOMPARE(coordinator.retryCountdownSeconds(), goesOn ? 1798 : 0);
        const QString expected = u"Renaming service unavailable — retrying in %1"_s.arg(
            goesOn ? u"29m 58s"_s : u"29m 59s"_s);
        if (rowFiles(coordinator).contains(u"c.mkv"_s))
            QCOMPARE(messageOf(coordinator, u"c.mkv"_s), expected);
        // Nothing fires once it has ended: the files are never queued again.
        fixture.settings.clock.advance(1800s);
        QCoreApplication::processEvents();
        QCOMPARE(fixture.engine.batches.size(), goesOn ? 2 : 1);
    }

    void rowsMatchedMeanwhileAreNotRetried()
    {
        CoordinatorFixture fixture;
        RenamerCoordinator &coordinator = *fixture.coordinator;
        armWithMixedRows(fixture);
        fixture.corrections.answer = identified(u"c.mkv"_s, u"C (2001).mkv"_s);
        runTask(coordinator.manualMatch(2, {}, {}));

        fixture.settings.clock.advance(1s);
        QCOMPARE(messageOf(coordinator, u"c.mkv"_s), u"Success (manual match)."_s);
        QCOMPARE(messageOf(coordinator, u"a.mkv"_s),
                 u"Renaming service unavailable — retrying in 29m 59s"_s);
        fixture.corrections.answer = identified(u"a.mkv"_s, u"A (2001).mkv"_s);
        runTask(coordinator.manualMatch(0, {}, {}));
        coordinator.setSelectedIndices({1});
        LogWatch log;
        fixture.settings.clock.advance(1799s);

        // Nothing waits any more: the countdown ends without queueing or logging anything.
        QVERIFY(!coordinator.isAwaitingRetry());
        QCOMPARE(coordinator.retryCountdownSeconds(), 0);
        QVERIFY(coordinator.selectedIndices().isEmpty());
        QCOMPARE(fixture.engine.batches.size(), 1);
        QCOMPARE(coordinator.rowCount(), 4);
        QVERIFY(log.lines().filter(u"retry"_s, Qt::CaseInsensitive).isEmpty());
    }

    void retryNowTakesEveryRowTheServiceFailed()
    {
        CoordinatorFixture fixture;
        RenamerCoordinator &coordinator = *fixture.coordinator;
        armWithMixedRows(fixture);
        // A later batch still running: its row failed too, but the countdown does not cover it.
        fixture.engine.finishAtOnce = false;
        fixture.engine.scripted = {unavailable(u"d.mkv"_s)};
        const auto later = start(coordinator.processFiles({pairOf(download(u"d.mkv"_s))}));
        QTRY_COMPARE(coordinator.rowCount(), 5);
        const RenamerBatchStream::Writer laterWriter = *fixture.engine.writer;
        QCOMPARE(coordinator.rowsAwaitingAutoRetry(), (QList<int> {0, 2}));
        fixture.engine.finishAtOnce = true;
        fixture.engine.scripted = {answer(identified(u"a.mkv"_s, u"A (2001).mkv"_s))};
        LogWatch log;

        runTask(coordinator.retryNow());

        QCOMPARE(batchFiles(fixture.engine.batches.last()),
                 (QStringList {u"a.mkv"_s, u"c.mkv"_s, u"d.mkv"_s}));
        QVERIFY(log.lines().contains(u"[INFO] User-initiated retry of 3 file(s)."_s));
        QVERIFY(!coordinator.isAwaitingRetry());
        QCOMPARE(coordinator.retryCountdownSeconds(), 0);
        QCOMPARE(rowFiles(coordinator), (QStringList {u"b.mkv"_s, u"ok.mkv"_s, u"a.mkv"_s}));
        laterWriter.finish();
        QTRY_VERIFY(later->done);

        // Nothing left that the service failed: nothing is queued, nothing logged.
        const qsizetype batches = fixture.engine.batches.size();
        LogWatch quiet;
        runTask(coordinator.retryNow());
        QCOMPARE(fixture.engine.batches.size(), batches);
        QVERIFY(quiet.lines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRenamerRetry)
#include "tst_renamerretry.moc"
