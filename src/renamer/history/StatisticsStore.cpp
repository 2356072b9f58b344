#include "renamer/history/StatisticsStore.h"

#include "core/JsonFields.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {

constexpr auto kUserStatisticsFields = std::tuple {
    json::field(u"totalFilesRenamed", &UserStatistics::totalFilesRenamed),
    json::field(u"totalMoviesRenamed", &UserStatistics::totalMoviesRenamed),
    json::field(u"totalSeriesEpisodesRenamed", &UserStatistics::totalSeriesEpisodesRenamed),
    json::field(u"totalAnimeEpisodesRenamed", &UserStatistics::totalAnimeEpisodesRenamed),
    json::field(u"totalSuccessfulMatches", &UserStatistics::totalSuccessfulMatches),
    json::field(u"totalFailedMatches", &UserStatistics::totalFailedMatches),
    json::field(u"totalRematches", &UserStatistics::totalRematches),
    json::field(u"totalManualSearches", &UserStatistics::totalManualSearches),
    json::field(u"firstRenameDate", &UserStatistics::firstRenameDate),
    json::field(u"lastRenameDate", &UserStatistics::lastRenameDate),
    json::field(u"largestSeriesName", &UserStatistics::largestSeriesName),
    json::field(u"largestSeriesCount", &UserStatistics::largestSeriesCount),
    json::field(u"mostRecentSeriesName", &UserStatistics::mostRecentSeriesName),
};
KIVORA_DEFINE_JSON_CODING(UserStatistics, kUserStatisticsFields)

constexpr auto kLocalRenameHistoryEntryFields = std::tuple {
    json::field(u"id", &LocalRenameHistoryEntry::id),
    json::field(u"originalFileName", &LocalRenameHistoryEntry::originalFileName),
    json::field(u"renamedFileName", &LocalRenameHistoryEntry::renamedFileName),
    json::field(u"mediaType", &LocalRenameHistoryEntry::mediaType),
    json::field(u"date", &LocalRenameHistoryEntry::date),
};
KIVORA_DEFINE_JSON_CODING(LocalRenameHistoryEntry, kLocalRenameHistoryEntryFields)

namespace {

const QString kStatisticsKey = u"userStatistics"_s;
const QString kHistoryFileName = u"localRenameHistory.json"_s;
// Where earlier versions kept the history list, before it moved into its own file.
const QString kLegacyHistoryKey = u"localRenameHistory"_s;

// Holds the store by QPointer: a store gone meanwhile saves nothing.
QCoro::Task<> saveAfterPause(QPointer<StatisticsStore> store, platform::Clock *clock,
                             platform::CancellationToken token)
{
    // A sleep cut short counts like a finished one: the token alone says whether to save.
    const bool slept = co_await clock->sleep(StatisticsStore::saveDelay, token);
    Q_UNUSED(slept);
    if (!store || token.isCancelled())
        co_return;
    store->flushPendingSave();
}

LocalRenameHistoryEntry sample(const QString &original, const QString &renamed,
                               const QString &mediaType, const QDateTime &date)
{
    LocalRenameHistoryEntry entry;
    entry.originalFileName = original;
    entry.renamedFileName = renamed;
    entry.mediaType = mediaType;
    entry.date = date;
    return entry;
}

} // namespace

StatisticsStore &StatisticsStore::shared()
{
    static StatisticsStore store(platform::UserDefaults::standard(), platform::Clock::system());
    return store;
}

StatisticsStore::StatisticsStore(platform::UserDefaults &defaults, platform::Clock &clock,
                                 QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_renameHistoryCache(kHistoryFileName, clock, defaults)
{
    if (const std::optional<QByteArray> data = defaults.dataValue(kStatisticsKey)) {
        try {
            setRealStatistics(json::decode<UserStatistics>(*data));
        } catch (const std::exception &) {
            // Unreadable figures leave the defaults; the next save writes over them.
        }
    }
    m_renameHistoryCache.migrateFromUserDefaults(kLegacyHistoryKey);
    if (std::optional<QList<LocalRenameHistoryEntry>> history = m_renameHistoryCache.load()) {
        m_realRenameHistory = std::move(*history);
        realRenameHistoryChanged();
    }
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &StatisticsStore::flushPendingSave);
}

StatisticsStore::~StatisticsStore()
{
    if (m_pendingSave)
        m_pendingSave->cancel();
}

void StatisticsStore::setStatistics(const UserStatistics &statistics)
{
    m_statistics = statistics;
    emit statisticsChanged();
}

void StatisticsStore::setRenameHistory(const QList<LocalRenameHistoryEntry> &history)
{
    m_renameHistory = history;
    emit renameHistoryChanged();
}

void StatisticsStore::setRealStatistics(const UserStatistics &statistics)
{
    m_realStatistics = statistics;
    realStatisticsChanged();
}

void StatisticsStore::realStatisticsChanged()
{
    if (!m_demoStatistics)
        setStatistics(m_realStatistics);
}

void StatisticsStore::realRenameHistoryChanged()
{
    if (!m_demoRenameHistory)
        setRenameHistory(m_realRenameHistory);
}

void StatisticsStore::recordRename(MediaType mediaType, const std::optional<QString> &seriesName,
                                   int count, bool success)
{
    UserStatistics &stats = m_realStatistics;
    if (success) {
        stats.totalFilesRenamed += count;
        stats.totalSuccessfulMatches += count;
        switch (mediaType) {
        case MediaType::movie:
            stats.totalMoviesRenamed += count;
            break;
        case MediaType::series:
            stats.totalSeriesEpisodesRenamed += count;
            break;
        case MediaType::anime:
            stats.totalAnimeEpisodesRenamed += count;
            break;
        }
    } else {
        stats.totalFailedMatches += count;
    }
    const QDateTime now = m_clock.now();
    if (!stats.firstRenameDate)
        stats.firstRenameDate = now;
    stats.lastRenameDate = now;
    // Compared with this call's count alone, not a running total per series.
    if (seriesName) {
        if (stats.largestSeriesCount < count) {
            stats.largestSeriesName = seriesName;
            stats.largestSeriesCount = count;
        }
        stats.mostRecentSeriesName = seriesName;
    }
    realStatisticsChanged();
    scheduleSave();
}

void StatisticsStore::recordRematch()
{
    ++m_realStatistics.totalRematches;
    realStatisticsChanged();
    scheduleSave();
}

void StatisticsStore::recordManualSearch()
{
    ++m_realStatistics.totalManualSearches;
    realStatisticsChanged();
    scheduleSave();
}

void StatisticsStore::scheduleSave()
{
    m_statisticsDirty = true;
    if (m_pendingSave)
        m_pendingSave->cancel();
    m_pendingSave = std::make_unique<platform::CancellationSource>();
    saveAfterPause(this, &m_clock, m_pendingSave->token());
}

void StatisticsStore::flushPendingSave()
{
    if (!m_statisticsDirty)
        return;
    if (m_pendingSave) {
        m_pendingSave->cancel();
        m_pendingSave.reset();
    }
    saveStatistics();
    m_statisticsDirty = false;
}

void StatisticsStore::saveStatistics()
{
    try {
        m_defaults.set(kStatisticsKey, json::encode(m_realStatistics));
    } catch (const std::exception &) {
        // Nothing is written; the figures in memory stay and the next save tries again.
    }
}

void StatisticsStore::addHistoryEntry(const QString &original, const QString &renamed,
                                      MediaType mediaType)
{
    for (const LocalRenameHistoryEntry &entry : std::as_const(m_realRenameHistory)) {
        if (entry.originalFileName == original && entry.renamedFileName == renamed)
            return;
    }
    m_realRenameHistory.prepend(
        sample(original, renamed, json::rawValue(mediaType), m_clock.now()));
    if (m_realRenameHistory.size() > maxHistoryEntries)
        m_realRenameHistory.resize(maxHistoryEntries);
    realRenameHistoryChanged();
    m_renameHistoryCache.save(m_realRenameHistory);
}

void StatisticsStore::clearRenameHistory()
{
    m_realRenameHistory.clear();
    realRenameHistoryChanged();
    m_renameHistoryCache.save(m_realRenameHistory);
}

void StatisticsStore::enterDemoMode()
{
    const QDateTime now = m_clock.now();
    UserStatistics demo;
    demo.totalFilesRenamed = 1247;
    demo.totalMoviesRenamed = 312;
    demo.totalSeriesEpisodesRenamed = 786;
    demo.totalAnimeEpisodesRenamed = 149;
    demo.totalSuccessfulMatches = 1242;
    demo.totalFailedMatches = 5;
    demo.totalRematches = 42;
    demo.totalManualSearches = 15;
    demo.firstRenameDate = now.toLocalTime().addMonths(-6).toUTC();
    demo.lastRenameDate = now.addSecs(-3600);
    demo.largestSeriesName = u"The Silent Harbor"_s;
    demo.largestSeriesCount = 62;
    demo.mostRecentSeriesName = u"Quiet Orchard"_s;
    m_demoStatistics = demo;
    setStatistics(demo);

    constexpr qint64 hour = 3600;
    constexpr qint64 day = 24 * hour;
    m_demoRenameHistory = QList<LocalRenameHistoryEntry> {
        sample(u"The.Silent.Harbor.S01E01.1080p.WEB-DL.DDP5.1.H.264-NTb.mkv"_s,
               u"The Silent Harbor - S01E01 - Pilot [WEBDL-1080p][EAC3 5.1][h264]-NTb.mkv"_s,
               u"series"_s, now.addSecs(-hour)),
        sample(u"Northern.Lights.2023.2160p.WEB-DL.DDP5.1.H.265-FLUX.mkv"_s,
               u"Northern Lights (2023) [WEBDL-2160p][EAC3 5.1][h265]-FLUX.mkv"_s, u"movie"_s,
               now.addSecs(-2 * hour)),
        sample(
            u"Sky.Lantern.S01E05.720p.WEB.AAC2.0.H.264-SubsPlease.mkv"_s,
            u"Sky Lantern - S01E05 - The Fifth Lantern [WEBDL-720p][AAC 2.0][h264]-SubsPlease.mkv"_s,
            u"anime"_s, now.addSecs(-3 * hour)),
        sample(u"Iron.Meridian.2019.2160p.BluRay.REMUX.TrueHD.Atmos.7.1.HEVC-FraMeSToR.mkv"_s,
               u"Iron Meridian (2019) [Remux-2160p][TrueHD Atmos 7.1][h265]-FraMeSToR.mkv"_s,
               u"movie"_s, now.addSecs(-day)),
        sample(
            u"Quiet.Orchard.S01E03.The.Long.Winter.1080p.WEB-DL.DDP5.1.H.264-CAKES.mkv"_s,
            u"Quiet Orchard - S01E03 - The Long Winter [WEBDL-1080p][EAC3 5.1][h264]-CAKES.mkv"_s,
            u"series"_s, now.addSecs(-2 * day)),
    };
    setRenameHistory(*m_demoRenameHistory);
}

void StatisticsStore::exitDemoMode()
{
    m_demoStatistics.reset();
    m_demoRenameHistory.reset();
    setStatistics(m_realStatistics);
    setRenameHistory(m_realRenameHistory);
}

std::pair<qint64, qint64> StatisticsStore::daysSinceFirstRename(const QDateTime &asOf) const
{
    const qint64 total = m_realStatistics.totalSuccessfulMatches;
    if (!m_realStatistics.firstRenameDate || !asOf.isValid())
        return {0, total};
    // Whole calendar days in local time: a day counts only once it has fully passed, so 23 hours
    // after the first rename is still day 0, whatever the date says.
    const QDateTime first = m_realStatistics.firstRenameDate->toLocalTime();
    const QDateTime until = asOf.toLocalTime();
    qint64 days = first.date().daysTo(until.date());
    if (days > 0 && first.addDays(days) > until)
        --days;
    else if (days < 0 && first.addDays(days) < until)
        ++days;
    return {days, total};
}

int StatisticsStore::realTotalFilesRenamed() const
{
    return int(
        std::clamp<qint64>(m_realStatistics.totalFilesRenamed, 0, std::numeric_limits<int>::max()));
}

} // namespace kivora
