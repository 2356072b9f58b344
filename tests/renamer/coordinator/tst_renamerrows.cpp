#include "CoordinatorFixture.h"
#include "platform/NotificationCenter.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Lists the identified files "f0.mkv" ... as rows, each with two candidates.
void listFiles(CoordinatorFixture &fixture, int count)
{
    QList<FilePair> pairs;
    for (int i = 0; i < count; ++i) {
        RenamerResult result = identified(u"f%1.mkv"_s.arg(i), u"F%1 (2001).mkv"_s.arg(i));
        result.alternativeResults = {result.chosenMatch, result.chosenMatch};
        fixture.engine.scripted.append(answer(result));
        pairs.append(pairOf(result.originalURL));
    }
    runTask(fixture.coordinator->processFiles(pairs));
    fixture.engine.scripted.clear();
    fixture.notices.sent.clear();
}

QStringList rowFiles(const RenamerCoordinator &coordinator)
{
    QStringList names;
    for (const BeforeAfterItem &item : coordinator.beforeAfter())
        names.append(item.beforeURL.fileName());
    return names;
}

TMDBSearchResult candidate(const QString &title, qint64 id)
{
    TMDBSearchResult match;
    match.id = id;
    match.title = title;
    return match;
}

} // namespace

class TestRenamerRows : public QObject
{
    Q_OBJECT

private slots:
    void aWatcherRowIsAddedOncePerFile()
    {
        CoordinatorFixture fixture;
        listFiles(fixture, 1);
        QAbstractItemModelTester tester(fixture.coordinator.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        RenamerCoordinator &coordinator = *fixture.coordinator;
        const RenamerResult listed = identified(u"f0.mkv"_s, u"Other.mkv"_s);
        BeforeAfterItem again;
        again.beforeURL = QUrl::fromLocalFile(u"/downloads/sub/../f0.mkv"_s);
        again.state = ProcessingState::completed;

        coordinator.addWatcherResult({listed, {}}, again);
        QCOMPARE(rowFiles(coordinator), QStringList {u"f0.mkv"_s});
        QCOMPARE(coordinator.sessionCompletedCount(), 0);

        BeforeAfterItem failed;
        failed.beforeURL = QUrl::fromLocalFile(u"/downloads/bad.mkv"_s);
        failed.outcome = BeforeAfterOutcome::failed;
        coordinator.addWatcherResult(
            {std::nullopt, std::make_exception_ptr(RenamerError::fileNotProcessable(u"No."_s))},
            failed);
        QCOMPARE(coordinator.sessionCompletedCount(), 0);
        QVERIFY(!coordinator.lastUserActionDate().isValid());

        BeforeAfterItem placed;
        placed.beforeURL = QUrl::fromLocalFile(u"/downloads/new.mkv"_s);
        placed.state = ProcessingState::completed;
        coordinator.addWatcherResult({identified(u"new.mkv"_s, u"New.mkv"_s), {}}, placed);
        QCOMPARE(rowFiles(coordinator), (QStringList {u"f0.mkv"_s, u"bad.mkv"_s, u"new.mkv"_s}));
        QCOMPARE(coordinator.results().size(), 3);
        QCOMPARE(coordinator.sessionCompletedCount(), 1);
        QCOMPARE(coordinator.lastUserActionDate(), fixture.settings.clock.now());
    }

    void removingRowsRenumbersTheSelection_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("removeItem"); // -1: remove the selected rows
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QList<int>>("selectedAfter");

        QTest::newRow("one row out of the middle of the selection")
            << 5 << QList<int> {1, 2, 4} << 2
            << QStringList {u"f0.mkv"_s, u"f1.mkv"_s, u"f3.mkv"_s, u"f4.mkv"_s}
            << QList<int> {1, 3};
        QTest::newRow("a row past the end")
            << 2 << QList<int> {1} << 7 << QStringList {u"f0.mkv"_s, u"f1.mkv"_s} << QList<int> {1};
        QTest::newRow("the selected rows, one past the end")
            << 4 << QList<int> {0, 3, 9} << -1 << QStringList {u"f1.mkv"_s, u"f2.mkv"_s}
            << QList<int>();
    }

    void removingRowsRenumbersTheSelection()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, selected);
        QFETCH(int, removeItem);
        QFETCH(QStringList, remaining);
        QFETCH(QList<int>, selectedAfter);
        CoordinatorFixture fixture;
        listFiles(fixture, rows);
        QAbstractItemModelTester tester(fixture.coordinator.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fixture.coordinator->setSelectedIndices(selected);

        if (removeItem >= 0)
            fixture.coordinator->removeItem(removeItem);
        else
            fixture.coordinator->removeSelected();

        QCOMPARE(rowFiles(*fixture.coordinator), remaining);
        QCOMPARE(fixture.coordinator->results().size(), remaining.size());
        QCOMPARE(fixture.coordinator->selectedIndices(), selectedAfter);
    }

    void clearingTheListResetsTheSession()
    {
        CoordinatorFixture fixture;
        listFiles(fixture, 3);
        RenamerCoordinator &coordinator = *fixture.coordinator;
        coordinator.setSelectedIndices({0});
        runTask(coordinator.applySelected());
        coordinator.setSelectedIndices({1});
        for (const QString &name : {u"x.mkv"_s, u"y.mkv"_s}) {
            BeforeAfterItem item;
            item.beforeURL = QUrl::fromLocalFile(u"/downloads/"_s + name);
            coordinator.addWatcherResult({identified(name, u"Same.mkv"_s), {}}, item);
        }
        coordinator.refreshConflicts();
        QVERIFY(coordinator.conflictDetector().hasConflicts());

        coordinator.clearAll();

        QCOMPARE(coordinator.rowCount(), 0);
        QVERIFY(coordinator.results().isEmpty());
        QVERIFY(coordinator.selectedIndices().isEmpty());
        QCOMPARE(coordinator.sessionCompletedCount(), 0);
        QVERIFY(!coordinator.lastUserActionDate().isValid());
        QVERIFY(!coordinator.conflictDetector().hasConflicts());
        QCOMPARE(fixture.history.batches.size(), 1); // the history keeps its batch
    }

    void rowActionsUseTheFileAsItIsNow()
    {
        CoordinatorFixture fixture;
        listFiles(fixture, 2);
        RenamerCoordinator &coordinator = *fixture.coordinator;
        coordinator.setSelectedIndices({1});
        runTask(coordinator.applySelected());

        for (const int row : {0, 1, 5}) {
            coordinator.copyFileName(row);
            coordinator.copyFilePath(row);
            coordinator.copyOriginalName(row);
            coordinator.revealInFinder(row);
        }

        QCOMPARE(
            fixture.desktop.copied,
            (QStringList {u"F0 (2001).mkv"_s, u"/library/F0 (2001).mkv"_s, u"f0.mkv"_s,
                          u"F1 (2001).mkv"_s, u"/library/final/F1 (2001).mkv"_s, u"f1.mkv"_s}));
        // A planned name is not there yet: the file is shown where it lies.
        QCOMPARE(fixture.desktop.revealed,
                 (QList<QUrl> {QUrl::fromLocalFile(u"/downloads/f0.mkv"_s),
                               QUrl::fromLocalFile(u"/library/final/F1 (2001).mkv"_s)}));
    }

    void reportingAnIncorrectMatchOpensTheFeedbackForm_data()
    {
        QTest::addColumn<bool>("identified");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");

        QTest::newRow("identified film")
            << true
            << u"Incorrect match\nOriginal filename: f0.mkv\nMatched as: F0 (2001).mkv\nMedia "
               u"type: movie\n\nThe correct match is: "_s
            << u"movie"_s;
        QTest::newRow("nothing known")
            << false
            << u"Incorrect match\nOriginal filename: f0.mkv\nMatched as: N/A\nMedia type: "
               u"unknown\n\nThe correct match is: "_s
            << u"unknown"_s;
    }

    void reportingAnIncorrectMatchOpensTheFeedbackForm()
    {
        QFETCH(bool, identified);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        CoordinatorFixture fixture;
        if (identified) {
            listFiles(fixture, 1);
        } else {
            BeforeAfterItem item;
            item.beforeURL = QUrl::fromLocalFile(u"/downloads/f0.mkv"_s);
            item.outcome = BeforeAfterOutcome::failed;
            fixture.coordinator->addWatcherResult(
                {std::nullopt, std::make_exception_ptr(RenamerError::fileNotProcessable(u"?"_s))},
                item);
        }
        QSignalSpy posted(&platform::NotificationCenter::shared(),
                          &platform::NotificationCenter::posted);

        fixture.coordinator->reportIncorrectMatch(0);
        fixture.coordinator->reportIncorrectMatch(1);

        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().at(0).toString(), u"ShowSendFeedback"_s);
        QCOMPARE(posted.first().at(1).toMap().value(u"text"_s).toString(), text);
        QTRY_COMPARE(fixture.lastEvent(u"feature_used"_s)[u"feature"_s].toString(),
                     u"report_problem"_s);
        QCOMPARE(fixture.lastEvent(u"feature_used"_s)[u"detail"_s].toString(), detail);
    }

    void rematchReplacesTheRow_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("removedMeanwhile");

        QTest::newRow("new result") << true << false;
        QTest::newRow("failed") << false << false;
        QTest::newRow("row removed while the engine works") << true << true;
    }

    void rematchReplacesTheRow()
    {
        QFETCH(bool, succeeds);
        QFETCH(bool, removedMeanwhile);
        CoordinatorFixture fixture;
        listFiles(fixture, 2);
        RenamerCoordinator &coordinator = *fixture.coordinator;
        const BeforeAfterItem before = coordinator.beforeAfter().at(1);
        const RenamerResult earlier = *coordinator.results().at(1).result;
        RenamerResult better = identified(u"f1.mkv"_s, u"Better S01E01.mkv"_s, MediaType::series);
        better.isAnime = true;
        fixture.corrections.answer = better;
        const RenamerError error = RenamerError::tmdbLookupFailed({});
        if (!succeeds)
            fixture.corrections.error = std::make_exception_ptr(error);
        platform::ManualClock gate;
        fixture.corrections.gate = &gate;
        coordinator.showRematch(1);
        QCOMPARE(coordinator.itemIndexToRematch(), std::optional(RematchIndex {1}));
        LogWatch log;

        const auto rematch = start(coordinator.rematch(1, candidate(u"Better"_s, 9)));
        QTRY_VERIFY(coordinator.processing());
        QCOMPARE(coordinator.itemIndexToRematch(), std::nullopt);
        if (removedMeanwhile)
            coordinator.removeItem(0);
        gate.advance(1s);
        QTRY_VERIFY(rematch->done);

        QVERIFY(!coordinator.processing());
        QCOMPARE(fixture.corrections.calls, QStringList {u"rematch f1.mkv Better"_s});
        QCOMPARE(fixture.statisticsStore->realStatistics().totalRematches, 1);
        QCOMPARE(fixture.lastEvent(u"feature_used"_s)[u"detail"_s].toString(), u"Better"_s);
        const int at = removedMeanwhile ? 0 : 1;
        QCOMPARE(coordinator.rowCount(), removedMeanwhile ? 1 : 2);
        const BeforeAfterItem row = coordinator.beforeAfter().at(at);
        QCOMPARE(row.id, before.id);
        QCOMPARE(row.state, ProcessingState::ready);
        QCOMPARE(row.retriesOnNextScan, std::optional(false));
        if (succeeds) {
            QCOMPARE(coordinator.results().at(at).result->newURL, better.newURL);
            QCOMPARE(row.message, u"Success (rematched)."_s);
            QCOMPARE(row.afterURL, std::optional(better.newURL));
            QCOMPARE(row.mediaType, std::optional(MediaType::anime));
        } else {
            QCOMPARE(coordinator.results().at(at).result->newURL, earlier.newURL);
            QCOMPARE(row.outcome, BeforeAfterOutcome::failed);
            QCOMPARE(row.message, u"Rematch failed: "_s + error.errorDescription());
            QCOMPARE(row.afterURL, std::nullopt);
            QCOMPARE(row.mediaType, std::optional(MediaType::movie));
            QVERIFY(log.lines().contains(u"[ERROR] Rematch failed: "_s + error.errorDescription()));
        }
    }

    void aRematchNeedsCandidates()
    {
        CoordinatorFixture fixture;
        RenamerResult single = identified(u"one.mkv"_s, u"One.mkv"_s);
        single.alternativeResults = {single.chosenMatch};
        const QUrl broken = QUrl::fromLocalFile(u"/downloads/broken.mkv"_s);
        fixture.engine.scripted = {answer(single),
                                   failure(broken, RenamerError::fileNotProcessable(u"No."_s))};
        runTask(fixture.coordinator->processFiles({pairOf(single.originalURL), pairOf(broken)}));

        for (const int row : {0, 1, 2, -1})
            fixture.coordinator->showRematch(row);
        runTask(fixture.coordinator->rematch(1, candidate(u"X"_s, 1)));

        QCOMPARE(fixture.coordinator->itemIndexToRematch(), std::nullopt);
        QVERIFY(fixture.corrections.calls.isEmpty());
        QCOMPARE(fixture.statisticsStore->realStatistics().totalRematches, 0);
    }

    void manualMatchWorksOnFailedRows_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("new result") << true;
        QTest::newRow("failed") << false;
    }

    void manualMatchWorksOnFailedRows()
    {
        QFETCH(bool, succeeds);
        CoordinatorFixture fixture;
        RenamerCoordinator &coordinator = *fixture.coordinator;
        const QUrl file = QUrl::fromLocalFile(u"/downloads/mystery.mkv"_s);
        fixture.engine.scripted = {failure(file, RenamerError::tmdbLookupFailed({}))};
        runTask(coordinator.processFiles({pairOf(file)}));
        const RenamerResult found = identified(u"mystery.mkv"_s, u"Found (1999).mkv"_s);
        fixture.corrections.answer = found;
        const RenamerError error = RenamerError::matchVerificationFailed(u"Wrong year."_s, {});
        if (!succeeds)
            fixture.corrections.error = std::make_exception_ptr(error);
        ParsedInfo parsed;
        parsed.title = u"Mystery"_s;
        coordinator.setItemIndexToManuallyMatch(ManualMatchInfo {0, parsed});
        LogWatch log;

        runTask(coordinator.manualMatch(0, parsed, candidate(u"Found"_s, 42)));

        QCOMPARE(fixture.corrections.calls, QStringList {u"manual mystery.mkv Mystery Found"_s});
        QCOMPARE(coordinator.itemIndexToManuallyMatch(), std::nullopt);
        QVERIFY(!coordinator.processing());
        QCOMPARE(fixture.statisticsStore->realStatistics().totalManualSearches, 1);
        QCOMPARE(fixture.lastEvent(u"feature_used"_s)[u"feature"_s].toString(), u"manual_match"_s);
        const BeforeAfterItem row = coordinator.beforeAfter().first();
        QCOMPARE(coordinator.results().first().succeeded(), succeeds);
        // The user's choice is kept for later files of the title only when it gave a result.
        QCOMPARE(fixture.store().userRematchOverride(u"Mystery"_s),
                 succeeds ? std::optional<qint64>(42) : std::optional<qint64>());
        if (succeeds) {
            QCOMPARE(row.message, u"Success (manual match)."_s);
            QCOMPARE(row.afterURL, std::optional(found.newURL));
            QCOMPARE(row.outcome, BeforeAfterOutcome::renamed);
        } else {
            QCOMPARE(row.message, u"Manual match failed: "_s + error.errorDescription());
            QCOMPARE(row.mediaType, std::nullopt);
            QVERIFY(log.lines().contains(u"[ERROR] Manual match failed: "_s
                                         + error.errorDescription()));
        }
    }

    void dropsKeepOnlyLocalFiles()
    {
        const QList<QUrl> dropped {QUrl::fromLocalFile(u"/a/one.mkv"_s),
                                   QUrl(u"https://example.com/two.mkv"_s),
                                   QUrl::fromLocalFile(u"/a/three"_s)};
        QCOMPARE(RenamerCoordinator::fileURLs(dropped),
                 (QList<QUrl> {dropped.at(0), dropped.at(2)}));
    }
};

QTEST_GUILESS_MAIN(TestRenamerRows)
#include "tst_renamerrows.moc"
