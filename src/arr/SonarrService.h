#pragma once

#include "arr/ArrServiceBase.h"
#include "core/models/ArrApiModels.h"
#include "core/models/ArrConnections.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace kivora {

// The client of Sonarr's API v3. Every operation is given the connection to use last: its id
// picks the API key, its address is the base of every request. Instances share nothing but the
// key cache and the server; the only state of one is the memory of episodes an unmonitoring did
// not find. Lives on the main thread.
class SonarrService : public ArrServiceBase
{
    Q_OBJECT

public:
    // `clock` times the not-found memory of the unmonitoring and tells which episodes have
    // aired; it outlives the service.
    SonarrService(platform::SecretStore &secrets, ApiKeyCache &keys,
                  platform::Clock &clock = platform::Clock::system(), QObject *parent = nullptr);

    // --- Series reads ---

    QCoro::Task<QList<SonarrSeries>> allSeries(SonarrConnection connection);
    QCoro::Task<SonarrSeries> series(qint64 id, SonarrConnection connection);
    // The library state of the series with this TVDb id. Only a series whose own TVDb id
    // matches counts: a server that ignores the filter answers with its whole library.
    QCoro::Task<std::optional<SonarrSeriesStatus>> seriesStatus(qint64 tvdbId,
                                                                SonarrConnection connection);
    // Sonarr's id of the first series carrying this TMDB id.
    QCoro::Task<std::optional<qint64>> seriesId(qint64 tmdbId, SonarrConnection connection);

    enum class Presence { present, gone, unknown };
    // Gone only on 404; any other refusal says nothing. A missing key, a bad address and a
    // failed transfer still throw.
    QCoro::Task<Presence> seriesPresence(qint64 id, SonarrConnection connection);
    QCoro::Task<QList<SonarrFullEpisode>> episodes(qint64 seriesId, SonarrConnection connection);
    QCoro::Task<SonarrFullEpisode> episode(qint64 id, SonarrConnection connection);
    // Nothing when Sonarr has none to give (404 on version 4) or answers unreadably.
    QCoro::Task<std::optional<QList<LanguageProfile>>>
    languageProfiles(SonarrConnection connection);

    // --- Lookup and adding ---

    // The first result of Sonarr's lookup by TMDB id, unchecked; nothing when Sonarr refuses.
    QCoro::Task<std::optional<SonarrSeriesLookup>> lookupSeries(qint64 tmdbId,
                                                                SonarrConnection connection);
    // The first result of a lookup by TMDB id that is the expected show; used when the TVDb id
    // led elsewhere. Never throws for a refusal or a bad address, only for a failed transfer or
    // an unreadable answer.
    QCoro::Task<std::optional<SonarrSeriesLookup>>
    tmdbFallbackLookup(qint64 tmdbId, QString serverURL, QString apiKey, QString expectedTitle);

    // The application's settings that decide where and how a series is added.
    struct AddSettings
    {
        std::optional<QString> seriesFolder;
        std::optional<QString> animeFolder;
        bool seriesInTitleFolders = false;
        bool animeInTitleFolders = false;
        bool seriesSeasonFolders = false;
        bool animeSeasonFolders = false;
    };
    using AddSettingsSource = std::function<AddSettings()>;
    // By default the settings come from the shared settings store, read at each add.
    void setAddSettingsSource(AddSettingsSource source) { m_addSettings = std::move(source); }

    // Adds the series Sonarr finds for the TVDb id, once it is sure that it is the expected
    // show, where the renamer files that kind of series when Sonarr can see it there. Answers
    // Sonarr's id of the new series, when given.
    QCoro::Task<std::optional<qint64>> addSeries(qint64 tmdbId, qint64 tvdbId,
                                                 SonarrConnection connection, bool isAnime,
                                                 bool monitored, std::optional<QString> title,
                                                 std::optional<QString> animePreference,
                                                 bool monitorNoEpisodes);

    // --- Monitoring ---

    // One request for any number of episodes; none for an empty list.
    QCoro::Task<> setEpisodesMonitored(QList<qint64> ids, bool monitored,
                                       SonarrConnection connection);
    // Reads the episode and writes it back with only "monitored" changed, so members this
    // program does not know survive.
    QCoro::Task<> setEpisodeMonitored(qint64 id, bool monitored, SonarrConnection connection);

    // Unmonitors the episode given in TMDB numbering. One Sonarr does not have is no error; it
    // is reported at most once a day.
    QCoro::Task<> unmonitorEpisode(qint64 seriesId, qint64 season, qint64 episode,
                                   SonarrConnection connection);
    // Unmonitors those of the (season, episode) pairs Sonarr has and still monitors, with one
    // request; answers how many distinct episodes that was.
    QCoro::Task<qint64> unmonitorEpisodes(qint64 seriesId,
                                          QList<std::pair<qint64, qint64>> episodes,
                                          SonarrConnection connection);
    // Forgets the misses a day old or older.
    void pruneUnmonitorNotFoundCache();

    // "12:S1E5": the not-found memory's key of an episode.
    static QString unmonitorNotFoundKey(qint64 seriesId, qint64 season, qint64 episode);
    // The episode the season and episode name, else the one with that absolute number, only
    // when the series counts in absolute numbers or Sonarr has no such season: in any other
    // series that number belongs to another season's episode.
    static std::optional<SonarrFullEpisode> findEpisode(qint64 season, qint64 episode,
                                                        const QList<SonarrFullEpisode> &episodes,
                                                        bool absoluteNumbering);
    // As findEpisode, but the absolute number is tried in any series, and its match must have
    // a file and still be monitored.
    static std::optional<SonarrFullEpisode>
    episodeForUnmonitor(const QList<SonarrFullEpisode> &episodes, qint64 season, qint64 episode);

    // --- Search commands ---

    // Sonarr only queues these commands; nothing is learnt of what they find.
    QCoro::Task<> searchSeries(qint64 id, SonarrConnection connection);
    QCoro::Task<> searchSeason(qint64 seriesId, qint64 season, SonarrConnection connection);
    // Searches the episode given in TMDB numbering, monitoring it again first when Sonarr had
    // stopped. False when Sonarr has no such episode; nothing is sent then.
    QCoro::Task<bool> searchEpisode(qint64 seriesId, qint64 season, qint64 episode,
                                    SonarrConnection connection);
    // One command for all ids; none for an empty list.
    QCoro::Task<> searchEpisodes(QList<qint64> ids, SonarrConnection connection);
    // The season's episodes that have aired and still have no file, in Sonarr's order.
    QCoro::Task<QList<SonarrFullEpisode>> seasonEpisodes(qint64 seriesId, qint64 season,
                                                         SonarrConnection connection);

    // --- Series monitoring and deletion ---

    // Monitors the series, written back whole, and searches it; a series already monitored is
    // left as it is and not searched.
    QCoro::Task<> monitorSeries(qint64 id, SonarrConnection connection);
    // Monitors the unmonitored episodes of the regular seasons (not the specials) again, with
    // one request; answers how many.
    QCoro::Task<qint64> remonitorEpisodes(qint64 seriesId, SonarrConnection connection);
    // Makes Sonarr forget the episode's file, then monitors the episode again so it is searched;
    // a failed re-monitoring is only logged. An episode Sonarr lacks is no error.
    QCoro::Task<> deleteEpisodeFile(qint64 seriesId, qint64 season, qint64 episode,
                                    SonarrConnection connection);
    // A series Sonarr no longer has counts as deleted.
    QCoro::Task<> deleteSeries(qint64 id, bool deleteFiles, SonarrConnection connection);

    // --- Queue ---

    // Every row of the download queue that could be read, and whether that was all of them.
    struct Queue
    {
        QList<SonarrQueueItem> rows;
        bool complete = false;
    };
    // The queue in pages of 200, at most 25 of them; a longer queue is read partly, and a
    // warning says so.
    QCoro::Task<Queue> fetchQueue(SonarrConnection connection);
    // Removes the row unless that would interrupt its import or, as `sharedDownloadGuard`
    // says, abort a download other episodes share: false when refused (nothing is sent), true
    // when removed or already gone.
    QCoro::Task<bool> removeQueueItem(SonarrQueueItem row, bool blocklist,
                                      SharedDownloadGuard sharedDownloadGuard, bool skipRedownload,
                                      SonarrConnection connection);

    // Marks the newest grab or folder import of the episode failed in Sonarr's history, which
    // blocklists its release. True only when Sonarr took the mark; never throws.
    QCoro::Task<bool> markHistoryFailed(qint64 seriesId, qint64 season, qint64 episode,
                                        SonarrConnection connection);
    // Rejects the release that delivered the episode: blocklists it through its queue row
    // (when its download carries no other episode), else through the history, then clears the
    // episode's file record and searches again. False when neither way blocklisted; then the
    // file is kept and no search is made, since a new search could grab the same release
    // again. Every failure is logged and absorbed.
    QCoro::Task<bool> blocklistAndReplace(qint64 seriesId, qint64 season, qint64 episode,
                                          SonarrConnection connection);

    // --- Interactive search and grab ---

    // Sonarr's interactive search for one season: every release it found, in its order. Sonarr
    // asks the indexers while the request waits, so it is given fifteen minutes.
    QCoro::Task<QList<SonarrRelease>> releases(qint64 seriesId, qint64 season,
                                               SonarrConnection connection);
    // The same for one episode, by Sonarr's episode id.
    QCoro::Task<QList<SonarrRelease>> releases(qint64 episodeId, SonarrConnection connection);
    // Asks Sonarr to download the release; a refusal throws grabFailed with Sonarr's whole
    // answer.
    QCoro::Task<> grabRelease(QString guid, qint64 indexerId, SonarrConnection connection);

    // --- History and parsing ---

    // Sonarr's history, newest first, as it answered: without a date one page of 100; with one,
    // page after page until the oldest record read is no later than the date, the history ends
    // or ten pages were read. Records older than the date are kept; callers filter.
    QCoro::Task<QList<SonarrHistoryRecord>> history(std::optional<QDateTime> since,
                                                    SonarrConnection connection);
    // The history of one series, in Sonarr's order.
    QCoro::Task<QList<SonarrHistoryRecord>> historyRecords(qint64 seriesId,
                                                           SonarrConnection connection);

    // The episode of a grab whose release name matches a file.
    struct GrabbedEpisodeMatch
    {
        qint64 seasonNumber = 0;
        qint64 episodeNumber = 0;
        std::optional<QString> episodeTitle;
        std::optional<QString> downloadId;
        bool operator==(const GrabbedEpisodeMatch &) const = default;
    };
    // From the series' history; a Sonarr without that read (404) is asked its newest history
    // instead. Any other refusal gives nothing.
    QCoro::Task<std::optional<GrabbedEpisodeMatch>>
    grabbedEpisode(QString fileName, qint64 seriesId, SonarrConnection connection);
    // From the newest page of the whole history, narrowed to the series.
    QCoro::Task<std::optional<GrabbedEpisodeMatch>> grabbedRecord(QString fileName, qint64 seriesId,
                                                                  SonarrConnection connection);
    // The first grab, in the records' order, whose release name matches the file and that
    // names its episode.
    static std::optional<GrabbedEpisodeMatch>
    firstGrabbedEpisode(const QList<SonarrHistoryRecord> &records, const QString &fileName);

    // Whether Sonarr grabbed the episode at `since` or later, allowing five seconds for the two
    // clocks to disagree.
    QCoro::Task<bool> wasEpisodeGrabbed(qint64 seriesId, qint64 episodeId, QDateTime since,
                                        SonarrConnection connection);
    static bool isRecentGrabRecord(const QJsonObject &record, qint64 episodeId,
                                   const QDateTime &cutoff);

    // Sonarr's reading of a release or file name; nothing when Sonarr refuses or recognises
    // nothing. Throws only for a missing key, a bad address, a failed transfer or a body that
    // is no JSON.
    QCoro::Task<std::optional<SonarrParseResult>> parse(QString title, SonarrConnection connection);

    // --- Anime preference (dubbed or subbed) ---

    // Creates or updates, by name, the release profiles of the preference for the dub language
    // (a language code), then tags the anime series. A 404 (Sonarr 4 without release profiles)
    // ends it quietly; a profile Sonarr refuses is logged and the next one written.
    QCoro::Task<> syncAnimeReleaseProfiles(std::optional<QString> preference, QString language,
                                           SonarrConnection connection);
    // Runs the sync again when the profile of the preference is missing or out of date, once the
    // server holds an anime profile at all. Never throws.
    QCoro::Task<> ensureAnimeReleaseProfiles(QString preference, QString language,
                                             SonarrConnection connection);
    // Puts the preference's tag on every anime series and takes the other one off, leaving
    // their other tags alone. Never throws.
    QCoro::Task<> applyAnimePreferenceTags(std::optional<QString> preference,
                                           SonarrConnection connection);

private:
    static constexpr std::chrono::seconds requestTimeout {60};
    // The reads the renamer waits on while it identifies a file.
    static constexpr std::chrono::seconds identificationTimeout {10};

    // A service deleted while one of its calls was suspended ends that call as cancelled.
    static void ensureAlive(const QPointer<SonarrService> &self);
    // "S01E05"; wider numbers keep all their digits.
    static QString episodeLabel(qint64 season, qint64 episode);
    // One interactive search at `path`, its start and end logged as "Sonarr interactive search
    // for <subject> ...". `logFailure` adds a line for a failure after the start.
    QCoro::Task<QList<SonarrRelease>> searchReleases(QString path, QString subject,
                                                     QString unreadableLine, bool logFailure,
                                                     SonarrConnection connection);
    // POSTs the command to "/api/v3/command"; connectionFailed when refused.
    QCoro::Task<> sendCommand(QString apiKey, QJsonObject command, SonarrConnection connection);

    QCoro::Task<SonarrSeriesLookup> verifiedTvdbLookup(QString key, qint64 tvdbId, qint64 tmdbId,
                                                       std::optional<QString> expectedTitle,
                                                       SonarrConnection connection);
    // The request of a series lookup; `term` is "tvdb:<id>" or "tmdb:<id>".
    platform::HttpRequest lookupRequest(const QString &serverURL, const QString &apiKey,
                                        const QString &term) const;
    // A GET of the connection's address joined with `path`, with `query` when it has items.
    QCoro::Task<platform::HttpResponse> get(QString path, QUrlQuery query,
                                            std::chrono::milliseconds timeout,
                                            SonarrConnection connection);
    // The body of that GET; connectionFailed outside 200-299.
    QCoro::Task<QByteArray> getData(QString path, QUrlQuery query,
                                    std::chrono::milliseconds timeout, SonarrConnection connection);

    platform::Clock &m_clock;
    AddSettingsSource m_addSettings;
    // Episode key to the monotonic time of its last reported miss.
    QHash<QString, std::chrono::nanoseconds> m_unmonitorNotFoundCache;
};

} // namespace kivora
