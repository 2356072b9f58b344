#pragma once

#include "core/LRUCache.h"
#include "core/models/ArrApiModels.h"
#include "core/models/TMDBDetails.h"
#include "core/models/TMDBSeasonModels.h"
#include "core/models/WatchlistItem.h"
#include "renamer/RenamerResult.h"
#include "renamer/engine/FilePair.h"
#include "renamer/engine/RenamerBatchStream.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace kivora {

class AIClassification;
class ApiKeyCache;
class EdgeCallMemo;
class FinalProcessing;
class KivoSettingsStore;
class OpenAIClientProtocol;
class RadarrService;
class RequestListShortcut;
class SonarrService;

namespace platform {
class Clock;
class SecretStore;
} // namespace platform
namespace TMDB {
class TMDBClient;
} // namespace TMDB

// Turns downloaded video files into identification results. The application builds one and
// hands it to everything that identifies files; its caches live as long as it does, in memory
// only. Main thread only: confinement is what protects its stores, so it takes no lock.
//
// The stages after the local checks (the request-list shortcut, the AI classification, final
// processing) and the AI call memo are set with setStages() by whoever builds the engine.
class AppRenamerEngine final : public QObject
{
    Q_OBJECT

public:
    // One entry of a series' flat episode index.
    struct TMDBEpisodeIndexEntry
    {
        int flatEpisode = 0; // the running number across the whole series
        std::optional<int> season;
        std::optional<int> episode;
        std::optional<QString> title;

        bool operator==(const TMDBEpisodeIndexEntry &) const = default;
    };

    // A finished result is remembered for the file as it was: a new download that lands at the
    // same path has another size or modification time, and is identified again.
    struct FileCacheKey
    {
        QString path; // cleaned: "." and ".." resolved, symbolic links not
        qint64 size = 0;
        qint64 modifiedMSecs = 0;

        bool operator==(const FileCacheKey &) const = default;
    };

    // Lets one task at a time build the episode index of a series.
    class EpisodeIndexBuilder
    {
    public:
        // True when the caller may build (the id is now claimed); false while another build of
        // that series runs.
        bool beginBuilding(qint64 seriesID);
        // Releases the claim; releasing an unclaimed id changes nothing.
        void finishBuilding(qint64 seriesID);

    private:
        QSet<qint64> m_building;
    };

    struct Stages
    {
        RequestListShortcut *requestListShortcut = nullptr; // none: every file goes to the AI
        AIClassification *aiClassification = nullptr;
        FinalProcessing *finalProcessing = nullptr;
        EdgeCallMemo *edgeCallMemo = nullptr;
    };

    static constexpr qsizetype fileCacheCapacity = 500;
    static constexpr qsizetype seriesCacheCapacity = 100;

    // The engine's own Sonarr and Radarr clients read their keys through `secrets` and `keys`.
    // Every collaborator must outlive the engine.
    AppRenamerEngine(TMDB::TMDBClient &tmdb, OpenAIClientProtocol &openAI,
                     platform::SecretStore &secrets, ApiKeyCache &keys, KivoSettingsStore &settings,
                     platform::Clock &clock, QObject *parent = nullptr);
    ~AppRenamerEngine() override;

    // The stages must be set before the first batch; they must outlive the engine.
    void setStages(const Stages &stages) { m_stages = stages; }

    // Starts identifying `files` at once and returns the stream of their answers: one element
    // per file, grouped by the step that ended the file (skipped, too short, remembered, the
    // request-list shortcut, the AI), in input order within each group. Nothing cancels the
    // batch; it ends early only when the engine is deleted.
    RenamerBatchStream processFiles(const QList<FilePair> &files);

    // Empties every store but the time the release map was built.
    void clearCaches();
    // Drops the remembered results whose match has this TMDB id (whatever its kind), the series'
    // season details and episode index, and both AI memos whole.
    void purgeCaches(qint64 seriesID, const QString &title);

    // The key under which a file's result is remembered; none when the file cannot be read.
    static std::optional<FileCacheKey> fileCacheKey(const QUrl &fileURL);
    // The result remembered for the file as it is now.
    std::optional<RenamerResult> cachedResult(const QUrl &fileURL);
    // Remembers a successful result for the file as it is now.
    void rememberResult(const QUrl &fileURL, const RenamerResult &result);

    // The season details of every numbered season of a series, fetched at once in English, in
    // the order they arrive; the first failure fails the whole fetch.
    QCoro::Task<QList<TMDB::TMDBSeasonDetails>>
    fetchAllSeasonDetails(qint64 seriesID, QList<TMDB::TMDBTVDetails::Season> seasons);
    EpisodeIndexBuilder &episodeIndexBuilder() { return m_episodeIndexBuilder; }
    void releaseEpisodeIndexBuild(qint64 seriesID)
    {
        m_episodeIndexBuilder.finishBuilding(seriesID);
    }

    TMDB::TMDBClient &tmdb() const { return m_tmdb; }
    OpenAIClientProtocol &openAI() const { return m_openAI; }
    KivoSettingsStore &settings() const { return m_settings; }
    platform::Clock &clock() const { return m_clock; }
    SonarrService &sonarrService() const { return *m_sonarrService; }
    RadarrService &radarrService() const { return *m_radarrService; }

    LRUCache<FileCacheKey, RenamerResult> &fileCache() { return m_fileCache; }
    LRUCache<qint64, QList<TMDB::TMDBSeasonDetails>> &seasonDetailsCache()
    {
        return m_seasonDetailsCache;
    }
    LRUCache<qint64, QList<TMDBEpisodeIndexEntry>> &episodeIndexCache()
    {
        return m_episodeIndexCache;
    }
    // Keyed by Sonarr's series id.
    LRUCache<qint64, QList<SonarrFullEpisode>> &sonarrEpisodeCache()
    {
        return m_sonarrEpisodeCache;
    }
    // Play length in seconds per file URL, as the batch was given it.
    QHash<QUrl, double> &fileDurationCache() { return m_fileDurationCache; }
    // Lower-cased grabbed release title to the request item it belongs to.
    QHash<QString, WatchlistItem> &sourceTitleToWatchlistItem()
    {
        return m_sourceTitleToWatchlistItem;
    }
    // When the release map was last built, on the clock's monotonic time; none before the first
    // build, so the first batch always finds the map stale.
    std::optional<std::chrono::nanoseconds> &sourceTitleCacheTime()
    {
        return m_sourceTitleCacheTime;
    }

private:
    QCoro::Task<> runBatch(QList<FilePair> files, RenamerBatchStream::Writer out);
    QCoro::Task<QList<FilePair>> dropShortFiles(QList<FilePair> files,
                                                RenamerBatchStream::Writer out);

    TMDB::TMDBClient &m_tmdb;
    OpenAIClientProtocol &m_openAI;
    KivoSettingsStore &m_settings;
    platform::Clock &m_clock;
    Stages m_stages;
    LRUCache<FileCacheKey, RenamerResult> m_fileCache {fileCacheCapacity};
    LRUCache<qint64, QList<TMDB::TMDBSeasonDetails>> m_seasonDetailsCache {seriesCacheCapacity};
    LRUCache<qint64, QList<TMDBEpisodeIndexEntry>> m_episodeIndexCache {seriesCacheCapacity};
    LRUCache<qint64, QList<SonarrFullEpisode>> m_sonarrEpisodeCache {seriesCacheCapacity};
    QHash<QUrl, double> m_fileDurationCache;
    std::unique_ptr<SonarrService> m_sonarrService;
    std::unique_ptr<RadarrService> m_radarrService;
    QHash<QString, WatchlistItem> m_sourceTitleToWatchlistItem;
    std::optional<std::chrono::nanoseconds> m_sourceTitleCacheTime;
    EpisodeIndexBuilder m_episodeIndexBuilder;
};

size_t qHash(const AppRenamerEngine::FileCacheKey &key, size_t seed = 0) noexcept;

} // namespace kivora
