#include "platform/AppPaths.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "renamer/history/StatisticsStore.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {

namespace {

QString historyFilePath()
{
    return QDir(platform::AppPaths::applicationSupport()).filePath(u"localRenameHistory.json"_s);
}

QStringList renamedNames(const QList<LocalRenameHistoryEntry> &history)
{
    QStringList names;
    for (const LocalRenameHistoryEntry &entry : history)
        names << entry.renamedFileName;
    return names;
}

} // namespace

class TestStatisticsStore : public QObject
{
    Q_OBJECT

private:
    test::TempFolder m_folder;
    std::unique_ptr<platform::ManualClock> m_clock;
    std::unique_ptr<platform::UserDefaults> m_defaults;

    QString defaultsPath() const { return m_folder.filePath(u"defaults.json"_s); }

    std::unique_ptr<StatisticsStore> makeStore()
    {
        return std::make_unique<StatisticsStore>(*m_defaults, *m_clock);
    }

    // Quits and launches again: the defaults are written and read back from their file.
    std::unique_ptr<StatisticsStore> restart(std::unique_ptr<StatisticsStore> store)
    {
        store.reset();
        m_clock->advance(1s); // lets a pending history write land
        m_defaults->sync();
        m_defaults = std::make_unique<platform::UserDefaults>(defaultsPath());
        return makeStore();
    }

private slots:
    void init()
    {
        QFile::remove(defaultsPath());
        QFile::remove(historyFilePath());
        m_clock = std::make_unique<platform::ManualClock>(
            QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
        m_defaults = std::make_unique<platform::UserDefaults>(defaultsPath());
    }

    void cleanup()
    {
        m_clock->advance(1s);
        QCoreApplication::processEvents();
        m_defaults.reset();
        m_clock.reset();
    }

    void recordRenameCountsByOutcome_data()
    {
        QTest::addColumn<MediaType>("type");
        QTest::addColumn<bool>("success");
        QTest::addColumn<std::optional<QString>>("series");
        QTest::addColumn<QList<qint64>>("expected"); // files, movies, series, anime, ok, failed
        QTest::newRow("renamed film") << MediaType::movie << true << std::optional<QString>()
                                      << QList<qint64> {1, 1, 0, 0, 1, 0};
        QTest::newRow("renamed anime episode")
            << MediaType::anime << true << std::optional<QString>(u"Sky Lantern"_s)
            << QList<qint64> {1, 0, 0, 1, 1, 0};
        QTest::newRow("failed match with a series title")
            << MediaType::series << false << std::optional<QString>(u"Quiet Orchard"_s)
            << QList<qint64> {0, 0, 0, 0, 0, 1};
    }

    void recordRenameCountsByOutcome()
    {
        QFETCH(MediaType, type);
        QFETCH(bool, success);
        QFETCH(std::optional<QString>, series);
        QFETCH(QList<qint64>, expected);

        const auto store = makeStore();
        store->recordRename(type, series, 1, success);
        const UserStatistics &stats = store->statistics();
        QCOMPARE((QList<qint64> {stats.totalFilesRenamed, stats.totalMoviesRenamed,
                                 stats.totalSeriesEpisodesRenamed, stats.totalAnimeEpisodesRenamed,
                                 stats.totalSuccessfulMatches, stats.totalFailedMatches}),
                 expected);
        QCOMPARE(stats.mostRecentSeriesName, series);
        QCOMPARE(stats.lastRenameDate, std::optional<QDateTime>(m_clock->now()));
    }

    void laterRenamesMoveOnlyTheLastDate()
    {
        const auto store = makeStore();
        const QDateTime first = m_clock->now();
        store->recordRename(MediaType::series, u"Quiet Orchard"_s, 1, true);
        m_clock->advance(1h);
        store->recordRename(MediaType::series, u"The Silent Harbor"_s, 1, true);

        const UserStatistics &stats = store->realStatistics();
        QCOMPARE(stats.firstRenameDate, std::optional<QDateTime>(first));
        QCOMPARE(stats.lastRenameDate, std::optional<QDateTime>(first.addSecs(3600)));
        // Each call passes one file, so the first series ever recorded keeps the record.
        QCOMPARE(stats.largestSeriesName, std::optional<QString>(u"Quiet Orchard"_s));
        QCOMPARE(stats.largestSeriesCount, 1);
        QCOMPARE(stats.mostRecentSeriesName, std::optional<QString>(u"The Silent Harbor"_s));
    }

    void aBurstIsSavedOnceAfterTheLastUpdate()
    {
        const auto store = makeStore();
        QSignalSpy writes(m_defaults.get(), &platform::UserDefaults::valueChanged);

        store->recordRename(MediaType::movie, std::nullopt, 1, true);
        m_clock->advance(200ms);
        store->recordRematch();
        m_clock->advance(200ms);
        store->recordManualSearch();
        m_clock->advance(499ms);
        QCOMPARE(writes.count(), 0);

        m_clock->advance(1ms);
        QCOMPARE(writes.count(), 1);
        QCOMPARE(writes.first().first().toString(), u"userStatistics"_s);
        const UserStatistics saved =
            json::decode<UserStatistics>(*m_defaults->dataValue(u"userStatistics"_s));
        QCOMPARE(saved.totalRematches, 1);
        QCOMPARE(saved.totalManualSearches, 1);
        QCOMPARE(saved.totalFilesRenamed, 1);
    }

    void statisticsSurviveARestartAndQuitFlushesThePendingSave()
    {
        auto store = makeStore();
        store->recordRename(MediaType::anime, u"Sky Lantern"_s, 1, true);
        QVERIFY(!m_defaults->contains(u"userStatistics"_s));

        // Quitting before the delayed save ran still writes it.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        QVERIFY(m_defaults->contains(u"userStatistics"_s));

        // Dates are kept as seconds since 2001 in a compact object.
        const QJsonObject stored =
            QJsonDocument::fromJson(*m_defaults->dataValue(u"userStatistics"_s)).object();
        QCOMPARE(stored.value(u"firstRenameDate"_s).toDouble(),
                 double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(m_clock->now())));
        QCOMPARE(stored.size(), 13);

        const UserStatistics before = store->realStatistics();
        store = restart(std::move(store));
        QCOMPARE(store->realStatistics(), before);
        QCOMPARE(store->statistics(), before);
    }

    void unreadableStatisticsLeaveTheDefaults()
    {
        m_defaults->set(u"userStatistics"_s, QByteArray(R"({"totalFilesRenamed":3})"));
        const auto store = makeStore();
        QCOMPARE(store->realStatistics(), UserStatistics());
    }

    void historyKeepsOneRowPerPairOfNames()
    {
        auto store = makeStore();
        store->addHistoryEntry(u"a.mkv"_s, u"A (2020).mkv"_s, MediaType::movie);
        store->addHistoryEntry(u"a.mkv"_s, u"A (2020).mkv"_s, MediaType::movie);
        store->addHistoryEntry(u"a.mkv"_s, u"A (2021).mkv"_s, MediaType::movie);
        QCOMPARE(renamedNames(store->renameHistory()),
                 (QStringList {u"A (2021).mkv"_s, u"A (2020).mkv"_s}));
        QCOMPARE(store->renameHistory().first().mediaType, u"movie"_s);

        const QList<LocalRenameHistoryEntry> before = store->realRenameHistory();
        store = restart(std::move(store));
        QCOMPARE(store->realRenameHistory(), before);
    }

    void historyKeepsTheNewest500()
    {
        const auto store = makeStore();
        for (int i = 0; i <= StatisticsStore::maxHistoryEntries; ++i)
            store->addHistoryEntry(u"%1.mkv"_s.arg(i), u"E%1.mkv"_s.arg(i), MediaType::series);
        const QList<LocalRenameHistoryEntry> &history = store->realRenameHistory();
        QCOMPARE(history.size(), StatisticsStore::maxHistoryEntries);
        QCOMPARE(history.first().renamedFileName, u"E500.mkv"_s);
        QCOMPARE(history.last().renamedFileName, u"E1.mkv"_s);
    }

    void historyUnderTheOldKeyMovesIntoTheFile()
    {
        LocalRenameHistoryEntry entry;
        entry.originalFileName = u"old.mkv"_s;
        entry.renamedFileName = u"Old (1999).mkv"_s;
        entry.mediaType = u"movie"_s;
        entry.date = m_clock->now();
        m_defaults->set(u"localRenameHistory"_s,
                        json::encode(QList<LocalRenameHistoryEntry> {entry}));

        const auto store = makeStore();
        QCOMPARE(store->realRenameHistory(), QList<LocalRenameHistoryEntry> {entry});
        QVERIFY(!m_defaults->contains(u"localRenameHistory"_s));
        QVERIFY(QFile::exists(historyFilePath()));
    }

    void demoModeShowsSamplesWhileOwnValuesGoOn()
    {
        const auto store = makeStore();
        store->enterDemoMode();
        QVERIFY(store->isDemoMode());
        QCOMPARE(store->statistics().totalFilesRenamed, 1247);
        QCOMPARE(store->renameHistory().size(), 5);

        store->recordRename(MediaType::movie, std::nullopt, 1, true);
        store->addHistoryEntry(u"a.mkv"_s, u"A.mkv"_s, MediaType::movie);
        m_clock->advance(StatisticsStore::saveDelay);
        QCOMPARE(store->statistics().totalFilesRenamed, 1247);
        QCOMPARE(store->renameHistory().size(), 5);
        QCOMPARE(json::decode<UserStatistics>(*m_defaults->dataValue(u"userStatistics"_s))
                     .totalFilesRenamed,
                 1);

        store->clearRenameHistory();
        QCOMPARE(store->renameHistory().size(), 5);

        store->exitDemoMode();
        QCOMPARE(store->statistics().totalFilesRenamed, 1);
        QVERIFY(store->renameHistory().isEmpty());
        QCOMPARE(store->daysSinceFirstRename(m_clock->now()), (std::pair<qint64, qint64> {0, 1}));
    }

    void daysSinceFirstRenameCountsWholeDays_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<int>("hoursLater");
        QTest::addColumn<qint64>("days");
        QTest::newRow("never renamed") << false << 100 << qint64(0);
        QTest::newRow("23 hours") << true << 23 << qint64(0);
        QTest::newRow("25 hours") << true << 25 << qint64(1);
        QTest::newRow("ten days") << true << 240 << qint64(10);
    }

    void daysSinceFirstRenameCountsWholeDays()
    {
        QFETCH(bool, renamed);
        QFETCH(int, hoursLater);
        QFETCH(qint64, days);

        // 22:00 UTC, so the first hours later are already another date.
        m_clock->setNow(QDateTime(QDate(2024, 3, 1), QTime(22, 0), Qt::UTC));
        const auto store = makeStore();
        if (renamed)
            store->recordRename(MediaType::movie, std::nullopt, 1, true);
        const QDateTime asOf = m_clock->now().addSecs(qint64(hoursLater) * 3600);
        QCOMPARE(store->daysSinceFirstRename(asOf).first, days);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestStatisticsStore)
#include "tst_statisticsstore.moc"
