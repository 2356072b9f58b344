#include "CoordinatorFixture.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Lists the identified files "f0.mkv" ... as rows, none applied.
void listFiles(CoordinatorFixture &fixture, int count)
{
    QList<FilePair> pairs;
    for (int i = 0; i < count; ++i) {
        const RenamerResult result = identified(u"f%1.mkv"_s.arg(i), u"F%1 (2001).mkv"_s.arg(i));
        fixture.engine.scripted.append(answer(result));
        pairs.append(pairOf(result.originalURL));
    }
    runTask(fixture.coordinator->processFiles(pairs));
    fixture.engine.scripted.clear();
    fixture.notices.sent.clear();
}

const BeforeAfterItem &rowOf(const QList<BeforeAfterItem> &rows, const QString &name)
{
    for (const BeforeAfterItem &row : rows)
        if (row.beforeURL.fileName() == name)
            return row;
    qFatal("no row for %s", qPrintable(name));
}

} // namespace

class TestRenamerApply : public QObject
{
    Q_OBJECT

private slots:
    void removingAnEarlierRowDuringAnApplyKeepsItsTargets()
    {
        CoordinatorFixture fixture;
        listFiles(fixture, 5);
        platform::ManualClock gate;
        fixture.processor.gate = &gate;
        QAbstractItemModelTester tester(fixture.coordinator.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fixture.coordinator->setSelectedIndices({2, 3});

        const auto apply = start(fixture.coordinator->applySelected());
        QCOMPARE(fixture.processor.processed, QStringList {u"f2.mkv"_s});
        QVERIFY(fixture.coordinator->removeRows(1, 1));
        gate.advance(std::chrono::seconds(1));
        // Row 3 is now at index 2; the file at index 3 was never selected.
        QCOMPARE(fixture.processor.processed, (QStringList {u"f2.mkv"_s, u"f3.mkv"_s}));
        QVERIFY(fixture.coordinator->removeRows(0, 1));
        gate.advance(std::chrono::seconds(1));
        QTRY_VERIFY(apply->done);

        const QList<BeforeAfterItem> rows = fixture.coordinator->beforeAfter();
        QCOMPARE(rows.size(), 3);
        for (const QString &name : {u"f2.mkv"_s, u"f3.mkv"_s}) {
            const BeforeAfterItem &row = rowOf(rows, name);
            QCOMPARE(row.state, ProcessingState::completed);
            QCOMPARE(row.afterURL->path(), u"/library/final/"_s + row.afterURL->fileName());
        }
        QCOMPARE(rowOf(rows, u"f4.mkv"_s).state, ProcessingState::ready);
        QCOMPARE(rowOf(rows, u"f4.mkv"_s).afterURL->path(), u"/library/F4 (2001).mkv"_s);
        const auto results = fixture.coordinator->results();
        QCOMPARE(results.at(0).result->newURL.path(), u"/library/final/F2 (2001).mkv"_s);
        QCOMPARE(fixture.history.batches.size(), 1);
        QCOMPARE(fixture.history.batches.first().size(), 2);
        QVERIFY(fixture.coordinator->selectedIndices().isEmpty());
    }

    void applyReportsItsOutcome_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<int>("historyRecords");

        QTest::newRow("all moved")
            << QStringList() << QStringList {u"Successfully renamed 3 file(s)."_s} << 3;
        QTest::newRow("one failed") << QStringList {u"f1.mkv"_s}
                                    << QStringList {u"Renamed 2 file(s), but 1 failed."_s} << 2;
        QTest::newRow("all failed")
            << QStringList {u"f0.mkv"_s, u"f1.mkv"_s, u"f2.mkv"_s}
            << QStringList {u"Failed to rename 3 file(s). Check logs for details."_s} << 0;
    }

    void applyReportsItsOutcome()
    {
        QFETCH(QStringList, failing);
        QFETCH(QStringList, notices);
        QFETCH(int, historyRecords);
        CoordinatorFixture fixture;
        listFiles(fixture, 3);
        const RenamerError error = RenamerError::sourceDeletedBeforeMove(u"gone.mkv"_s);
        for (const QString &name : failing)
            fixture.processor.failures.insert(name, std::make_exception_ptr(error));
        fixture.coordinator->setSelectedIndices({0, 1, 2});
        LogWatch log;

        runTask(fixture.coordinator->applySelected());

        QCOMPARE(fixture.notices.bodies(), notices);
        QCOMPARE(fixture.notices.sent.first().kind,
                 failing.isEmpty() ? RenamerNotices::Kind::success : RenamerNotices::Kind::failure);
        QCOMPARE(fixture.history.batches.size(), historyRecords > 0 ? 1 : 0);
        if (historyRecords > 0)
            QCOMPARE(fixture.history.batches.first().size(), historyRecords);
        QCOMPARE(fixture.coordinator->sessionCompletedCount(), 3 - failing.size());
        QCOMPARE(fixture.coordinator->lastUserActionDate().isValid(), failing.size() < 3);
        for (const BeforeAfterItem &row : fixture.coordinator->beforeAfter()) {
            const bool failed = failing.contains(row.beforeURL.fileName());
            QCOMPARE(row.outcome,
                     failed ? BeforeAfterOutcome::failed : BeforeAfterOutcome::renamed);
            QCOMPARE(row.state, failed ? ProcessingState::ready : ProcessingState::completed);
            if (failed) {
                QCOMPARE(row.afterURL, std::nullopt);
                QCOMPARE(row.message, error.errorDescription());
                QVERIFY(log.lines().contains(u"[ERROR] Failed to apply rename for %1: %2."_s.arg(
                    row.beforeURL.fileName(), error.errorDescription())));
            }
        }
        if (failing.size() < 3)
            QCOMPARE(fixture.lastEvent(u"renames_applied"_s)[u"count"_s].toInt(),
                     3 - failing.size());
        QVERIFY(fixture.coordinator->selectedIndices().isEmpty());
    }

    void rowsWithNothingToApplyAreLeftAlone()
    {
        CoordinatorFixture fixture;
        const RenamerResult same = identified(u"same.mkv"_s, u"same.mkv"_s);
        RenamerResult inPlace = same;
        inPlace.newURL = same.originalURL;
        const QUrl broken = QUrl::fromLocalFile(u"/downloads/broken.mkv"_s);
        fixture.engine.scripted = {answer(inPlace),
                                   failure(broken, RenamerError::fileNotProcessable(u"No."_s))};
        runTask(fixture.coordinator->processFiles({pairOf(inPlace.originalURL), pairOf(broken)}));
        fixture.notices.sent.clear();
        fixture.coordinator->setSelectedIndices({0, 1});

        runTask(fixture.coordinator->applySelected());

        QVERIFY(fixture.processor.processed.isEmpty());
        QVERIFY(fixture.notices.sent.isEmpty());
        QVERIFY(fixture.history.batches.isEmpty());
        QCOMPARE(fixture.coordinator->beforeAfter().first().state, ProcessingState::ready);
        QVERIFY(fixture.coordinator->selectedIndices().isEmpty());
    }

    void aLostScopeAsksForTheFolder_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<bool>("grant");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("pick"); // empty: the folder asked for

        QTest::newRow("read, granted") << u"read from"_s << true << u"/downloads"_s << QString();
        QTest::newRow("write, granted") << u"write to"_s << true << u"/library"_s << QString();
        QTest::newRow("write, refused") << u"write to"_s << false << u"/library"_s << QString();
        QTest::newRow("write, a folder beside it picked")
            << u"write to"_s << true << u"/library"_s << u"/library-old"_s;
    }

    void aLostScopeAsksForTheFolder()
    {
        QFETCH(QString, permission);
        QFETCH(bool, grant);
        QFETCH(QString, folder);
        QFETCH(QString, pick);
        CoordinatorFixture fixture;
        listFiles(fixture, 1);
        fixture.folderAccess.grant = grant;
        if (!pick.isEmpty())
            fixture.folderAccess.pick = QUrl::fromLocalFile(pick);
        const bool renamed = grant && pick.isEmpty();
        fixture.processor.failures.insert(u"f0.mkv"_s,
                                          std::make_exception_ptr(RenamerError::securityScopeError(
                                              QUrl::fromLocalFile(u"/x/f0.mkv"_s), permission)));
        fixture.coordinator->setSelectedIndices({0});
        LogWatch log;

        runTask(fixture.coordinator->applySelected());

        QCOMPARE(fixture.folderAccess.asked, QList<QUrl> {QUrl::fromLocalFile(folder)});
        QVERIFY(log.lines().contains(
            u"[WARNING] Security scope error (%1) for f0.mkv. Requesting access to %2."_s.arg(
                permission, folder)));
        const BeforeAfterItem row = fixture.coordinator->beforeAfter().first();
        QCOMPARE(fixture.processor.processed.size(), renamed ? 2 : 1);
        QCOMPARE(row.state, renamed ? ProcessingState::completed : ProcessingState::ready);
        QCOMPARE(row.outcome, renamed ? BeforeAfterOutcome::renamed : BeforeAfterOutcome::failed);
        QCOMPARE(fixture.notices.bodies(),
                 QStringList {renamed ? u"Successfully renamed 1 file(s)."_s
                                      : u"Failed to rename 1 file(s). Check logs for details."_s});
        if (!renamed)
            QCOMPARE(row.message,
                     u"Write permission is required for the folder at %1. Open "
                     u"Settings → Folders and re-select this directory to grant "
                     u"access."_s.arg(folder));
    }

    void aSecondFailureAfterAccessIsFinal()
    {
        CoordinatorFixture fixture;
        listFiles(fixture, 2);
        const RenamerError second = RenamerError::sourceDeletedBeforeMove(u"f0.mkv"_s);
        fixture.processor.failures.insert(
            u"f0.mkv"_s,
            std::make_exception_ptr(RenamerError::securityScopeError(
                QUrl::fromLocalFile(u"/library/f0.mkv"_s), u"write to"_s)));
        fixture.processor.laterFailures.insert(u"f0.mkv"_s, std::make_exception_ptr(second));
        fixture.coordinator->setSelectedIndices({0, 1});
        LogWatch log;

        runTask(fixture.coordinator->applySelected());

        QCOMPARE(fixture.processor.processed,
                 (QStringList {u"f0.mkv"_s, u"f0.mkv"_s, u"f1.mkv"_s}));
        const BeforeAfterItem row = fixture.coordinator->beforeAfter().first();
        QCOMPARE(row.outcome, BeforeAfterOutcome::failed);
        QCOMPARE(row.message, second.errorDescription());
        QVERIFY(log.lines().contains(
            u"[ERROR] Rename failed on retry for f0.mkv: %1."_s.arg(second.errorDescription())));
        QCOMPARE(fixture.notices.bodies(), QStringList {u"Renamed 1 file(s), but 1 failed."_s});
    }

    void languageOutcomesRewriteTheRow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("completed");

        QTest::newRow("removed") << int(AudioLanguageCheck::Outcome::Kind::removed) << true;
        QTest::newRow("kept") << int(AudioLanguageCheck::Outcome::Kind::kept) << false;
        QTest::newRow("removal failed")
            << int(AudioLanguageCheck::Outcome::Kind::removalFailed) << false;
    }

    void languageOutcomesRewriteTheRow()
    {
        QFETCH(int, kind);
        QFETCH(bool, completed);
        CoordinatorFixture fixture;
        RenamerResult dub = identified(u"dub.mkv"_s, u"Dub (2003).mkv"_s);
        dub.remappingNote = u"Remapped."_s;
        fixture.languages.mismatched = {u"dub.mkv"_s};
        fixture.languages.outcome = {AudioLanguageCheck::Outcome::Kind(kind), u"Outcome text."_s};
        fixture.engine.scripted = {answer(dub)};
        runTask(fixture.coordinator->processFiles({pairOf(dub.originalURL)}));
        const BeforeAfterItem before = fixture.coordinator->beforeAfter().first();

        runTask(fixture.coordinator->resolveLanguageMismatch(
            before, fixture.coordinator->results().first(), 0));

        const BeforeAfterItem after = fixture.coordinator->beforeAfter().first();
        QVERIFY(after.id != before.id);
        QCOMPARE(after.message, u"Outcome text."_s);
        QCOMPARE(after.state, completed ? ProcessingState::completed : ProcessingState::ready);
        QCOMPARE(after.outcome, before.outcome);
        QCOMPARE(after.afterURL, before.afterURL);
        QVERIFY(after.languageMismatch);
        QCOMPARE(after.remappingNote, std::nullopt);
        QCOMPARE(fixture.languages.handled, QList<QUrl> {dub.originalURL});
        QCOMPARE(fixture.coordinator->sessionTrashedCount(), completed ? 1 : 0);
    }

    void selectionOffersMatches_data()
    {
        QTest::addColumn<int>("alternatives");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("errorCase");
        QTest::addColumn<bool>("rematch");
        QTest::addColumn<QString>("manualTitle"); // empty: no manual match

        const int none = -1;
        QTest::newRow("two alternatives") << 2 << false << none << true << QString();
        QTest::newRow("one alternative") << 1 << false << none << false << QString();
        QTest::newRow("not processable") << 0 << true << int(RenamerError::Case::fileNotProcessable)
                                         << false << u"My Show S01E02"_s;
        QTest::newRow("lookup failed")
            << 0 << true << int(RenamerError::Case::tmdbLookupFailed) << false << u"Parsed"_s;
        QTest::newRow("permission required")
            << 0 << true << int(RenamerError::Case::permissionRequired) << false << QString();
    }

    void selectionOffersMatches()
    {
        QFETCH(int, alternatives);
        QFETCH(bool, failed);
        QFETCH(int, errorCase);
        QFETCH(bool, rematch);
        QFETCH(QString, manualTitle);
        CoordinatorFixture fixture;
        RenamerResult result = identified(u"My_Show.S01E02.mkv"_s, u"My Show S01E02.mkv"_s);
        for (int i = 0; i < alternatives; ++i)
            result.alternativeResults.append(result.chosenMatch);
        ParsedInfo parsed;
        parsed.title = u"Parsed"_s;
        parsed.mediaType = MediaType::series;
        const auto error = [&]() {
            switch (RenamerError::Case(errorCase)) {
            case RenamerError::Case::tmdbLookupFailed:
                return RenamerError::tmdbLookupFailed(parsed);
            case RenamerError::Case::permissionRequired:
                return RenamerError::permissionRequired(result.originalURL);
            default:
                return RenamerError::fileNotProcessable(u"No."_s);
            }
        };
        fixture.engine.scripted = {failed ? failure(result.originalURL, error()) : answer(result)};
        runTask(fixture.coordinator->processFiles({pairOf(result.originalURL)}));
        QCOMPARE(fixture.coordinator->selectedRematchIndex(), std::nullopt);
        QCOMPARE(fixture.coordinator->selectedManualMatchInfo(), std::nullopt);

        fixture.coordinator->setSelectedIndices({0});

        QCOMPARE(fixture.coordinator->selectedRematchIndex(),
                 rematch ? std::optional(0) : std::nullopt);
        const std::optional<ManualMatchInfo> manual =
            fixture.coordinator->selectedManualMatchInfo();
        QCOMPARE(manual.has_value(), !manualTitle.isEmpty());
        if (manual) {
            QCOMPARE(manual->id, 0);
            QCOMPARE(manual->parsedInfo.title, manualTitle);
            QCOMPARE(manual->parsedInfo.mediaType,
                     manualTitle == u"Parsed"_s ? MediaType::series : MediaType::movie);
        }
    }
};

QTEST_GUILESS_MAIN(TestRenamerApply)
#include "tst_renamerapply.moc"
