#pragma once

#include "core/models/ArrApiModels.h"
#include "core/models/ArrConnections.h"
#include "core/models/TMDBSearchResult.h"
#include "renamer/engine/RequestListShortcut.h"
#include "renamer/parsing/FilenameParser.h"

#include <QObject>

#include <optional>
#include <utility>

namespace kivora {

class AppRenamerEngine;
class DownloadCompletionLedger;
class RequestItemSource;
class FinalResolution;

// The request-list shortcut over Sonarr and Radarr: a file whose name is a release Sonarr or
// Radarr grabbed for a request item (or that names the item itself) is filed straight under that
// item, with one TMDB details request in place of the AI and the title search. Season and
// episode come from Sonarr's history, its parse and its episode list, or from the name.
//
// Keeps its state in the engine's stores (the release map, the Sonarr episode lists). Main thread
// only; the engine, the item source, the finalization and the ledger must outlive it.
class ArrRequestShortcut final : public QObject, public RequestListShortcut
{
    Q_OBJECT

public:
    // A map with entries serves this long; an empty one is built again sooner, since a grab may
    // have arrived meanwhile.
    static constexpr std::chrono::seconds filledMapLifetime {120};
    static constexpr std::chrono::seconds emptyMapLifetime {20};

    // The season and episode the series branch settled on for one file.
    struct EpisodeInfo
    {
        std::optional<int> season;
        std::optional<int> episode;
        std::optional<int> endEpisode;
        std::optional<QString> episodeTitle;
        std::optional<QString> airDate;
        bool seasonExplicit = false; // the name itself states the season

        bool operator==(const EpisodeInfo &) const = default;
    };

    // One page of grab history of a service that answered.
    struct Histories
    {
        std::optional<QList<SonarrHistoryRecord>> sonarr;
        std::optional<QList<RadarrHistoryRecord>> radarr;
    };

    ArrRequestShortcut(AppRenamerEngine &engine, RequestItemSource &items,
                       FinalResolution &finalization, DownloadCompletionLedger &ledger,
                       QObject *parent = nullptr);

    QCoro::Task<> refreshReleaseMap() override;
    QCoro::Task<std::optional<WatchlistItem>> itemForFileName(QString fileName) override;
    QCoro::Task<> prewarmEpisodeLists(QList<WatchlistItem> items) override;
    QCoro::Task<Outcome> identify(FilePair file, WatchlistItem item) override;

    // The newest history page of each connected service, both asked at once; a service that
    // fails gives nothing. Never throws.
    QCoro::Task<Histories> fetchGrabHistories(std::optional<SonarrConnection> sonarr,
                                              std::optional<RadarrConnection> radarr);
    // True when the match is implausible: an anime release for a plain series, or an episode
    // number beyond twice the highest Sonarr lists for the series. Reads only cached lists.
    bool shouldRejectBypass(const WatchlistItem &item, const QString &fileName);
    // The season and episode of a series file; none when the file must go to the AI instead.
    QCoro::Task<std::optional<EpisodeInfo>> resolveBypassEpisode(WatchlistItem item,
                                                                 QString fileName);
    // The item's TMDB match, dated by the release's year when that is an earlier release of the
    // film, and the alternatives (that match alone). Throws what the TMDB request throws.
    QCoro::Task<std::pair<TMDBSearchResult, QList<TMDBSearchResult>>>
    bypassMatch(WatchlistItem item, std::optional<qint64> releaseYear);

private:
    struct FilmReading
    {
        QString title;
        std::optional<QString> year;
        std::optional<qint64> releaseYear;
        bool refused = false; // Radarr names another film than the item's
    };

    QCoro::Task<FilmReading> readFilm(QString fileName, WatchlistItem item,
                                      RadarrConnection connection);
    QCoro::Task<std::optional<EpisodeInfo>> parsedBySonarr(QString fileName, WatchlistItem item,
                                                           SonarrConnection connection);
    QCoro::Task<EpisodeInfo> mappedThroughEpisodeList(std::optional<LocalEpisodeParse> local,
                                                      qint64 seriesId, SonarrConnection connection);
    std::optional<EpisodeInfo> endChecks(EpisodeInfo info, const QString &fileName) const;
    std::optional<SonarrConnection> usableSonarr() const;
    std::optional<RadarrConnection> usableRadarr() const;

    AppRenamerEngine &m_engine;
    RequestItemSource &m_items;
    FinalResolution &m_finalization;
    DownloadCompletionLedger &m_ledger;
};

} // namespace kivora
