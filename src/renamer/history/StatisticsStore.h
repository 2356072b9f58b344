#pragma once

#include "core/GenericFileCache.h"
#include "core/JsonFields.h"
#include "core/models/MediaType.h"
#include "core/settings/SettingsStoreHooks.h"
#include "renamer/processing/RenameStatistics.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>

namespace kivora {

namespace platform {
class CancellationSource;
class Clock;
class UserDefaults;
} // namespace platform

// The user's rename figures. Stored as one JSON object under "userStatistics"; the counters are
// required when read back, the optionals may be missing.
struct UserStatistics
{
    qint64 totalFilesRenamed = 0;
    qint64 totalMoviesRenamed = 0;
    qint64 totalSeriesEpisodesRenamed = 0;
    qint64 totalAnimeEpisodesRenamed = 0;
    qint64 totalSuccessfulMatches = 0;
    qint64 totalFailedMatches = 0;
    qint64 totalRematches = 0;
    qint64 totalManualSearches = 0;
    std::optional<QDateTime> firstRenameDate;
    std::optional<QDateTime> lastRenameDate;
    // The series title of the call that set largestSeriesCount.
    std::optional<QString> largestSeriesName;
    qint64 largestSeriesCount = 0;
    std::optional<QString> mostRecentSeriesName;

    bool operator==(const UserStatistics &) const = default;
};
KIVORA_DECLARE_JSON_CODING(UserStatistics);

// One row of the short local list of recent renames, by file name.
struct LocalRenameHistoryEntry
{
    QUuid id = QUuid::createUuid();
    QString originalFileName;
    QString renamedFileName;
    QString mediaType; // "movie", "series" or "anime"
    QDateTime date;

    bool operator==(const LocalRenameHistoryEntry &) const = default;
};
KIVORA_DECLARE_JSON_CODING(LocalRenameHistoryEntry);

// Keeps the rename statistics (in user defaults) and the local list of recent renames (a file in
// the data folder), and swaps sample figures in for the views while demo mode is on.
//
// What the views read (statistics(), renameHistory()) is the sample data in demo mode and the
// user's own otherwise; updates always go to the user's own values, seen or not. A burst of
// updates is saved once, half a second after the last; a save still pending when the application
// quits is written then. Lives on the main thread.
class StatisticsStore final : public QObject, public RenameStatistics, public SettingsStatisticsHook
{
    Q_OBJECT

public:
    static constexpr int maxHistoryEntries = 500;
    static constexpr std::chrono::milliseconds saveDelay {500};

    // The application's store on the standard user defaults and the system clock.
    static StatisticsStore &shared();

    // Loads what an earlier run stored. `defaults` and `clock` must outlive the store and every
    // save it starts.
    StatisticsStore(platform::UserDefaults &defaults, platform::Clock &clock,
                    QObject *parent = nullptr);
    ~StatisticsStore() override;

    // What the views show.
    [[nodiscard]] const UserStatistics &statistics() const { return m_statistics; }
    [[nodiscard]] const QList<LocalRenameHistoryEntry> &renameHistory() const
    {
        return m_renameHistory;
    }
    // Changes only what is shown, until the next change of the user's own values.
    void setStatistics(const UserStatistics &statistics);
    void setRenameHistory(const QList<LocalRenameHistoryEntry> &history);

    [[nodiscard]] const UserStatistics &realStatistics() const { return m_realStatistics; }
    [[nodiscard]] const QList<LocalRenameHistoryEntry> &realRenameHistory() const
    {
        return m_realRenameHistory;
    }
    // Shown unless demo mode is on; not saved until saveStatistics() or the next update.
    void setRealStatistics(const UserStatistics &statistics);

    void recordRename(MediaType mediaType, const std::optional<QString> &seriesName, int count,
                      bool success) override;
    void recordRematch();
    void recordManualSearch();
    // Keeps one row per pair of names; the newest first, at most maxHistoryEntries.
    void addHistoryEntry(const QString &original, const QString &renamed,
                         MediaType mediaType) override;
    void clearRenameHistory();

    // Writes the user's own statistics to user defaults now.
    void saveStatistics();
    // Writes a pending delayed save now; run when the application quits.
    void flushPendingSave();

    [[nodiscard]] bool isDemoMode() const { return m_demoStatistics.has_value(); }
    void enterDemoMode();
    void exitDemoMode() override;

    // Whole days from the user's first rename to `asOf` (0 without one), and the successful
    // matches so far; never the sample figures.
    [[nodiscard]] std::pair<qint64, qint64> daysSinceFirstRename(const QDateTime &asOf) const;

    int realTotalFilesRenamed() const override;

signals:
    void statisticsChanged();
    void renameHistoryChanged();

private:
    void realStatisticsChanged();
    void realRenameHistoryChanged();
    void scheduleSave();

    platform::UserDefaults &m_defaults;
    platform::Clock &m_clock;
    GenericFileCache<QList<LocalRenameHistoryEntry>> m_renameHistoryCache;
    UserStatistics m_statistics;
    QList<LocalRenameHistoryEntry> m_renameHistory;
    UserStatistics m_realStatistics;
    QList<LocalRenameHistoryEntry> m_realRenameHistory;
    bool m_statisticsDirty = false;
    std::unique_ptr<platform::CancellationSource> m_pendingSave;
    std::optional<UserStatistics> m_demoStatistics;
    std::optional<QList<LocalRenameHistoryEntry>> m_demoRenameHistory;
};

} // namespace kivora
