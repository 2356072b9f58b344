#pragma once

#include "arr/ArrServiceBase.h"
#include "core/models/ArrApiModels.h"
#include "core/models/ArrConnections.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kivora {

// The client of Radarr's API v3. Every operation is given the connection to use last: its id
// picks the API key, its address is the base of every request. Instances share nothing but the
// key cache and the server.
class RadarrService : public ArrServiceBase
{
    Q_OBJECT

public:
    // `clock` times the pause before a grab is sent again; it outlives the service.
    RadarrService(platform::SecretStore &secrets, ApiKeyCache &keys,
                  platform::Clock &clock = platform::Clock::system(), QObject *parent = nullptr);

    // The application's movie folder at the moment of an add; absent when none is set.
    using MoviesFolderSource = std::function<std::optional<QString>()>;
    // By default the folder comes from the shared settings store.
    void setMoviesFolderSource(MoviesFolderSource source) { m_moviesFolder = std::move(source); }

    // Radarr's history, newest first, as it answered: without a date one page of 100; with one,
    // page after page until the oldest record read is no later than the date, the history ends
    // or ten pages were read. Records older than the date are kept; callers filter.
    QCoro::Task<QList<RadarrHistoryRecord>> fetchHistory(std::optional<QDateTime> since,
                                                         RadarrConnection connection);
    // Radarr's reading of a release or file name; nothing when Radarr refuses or recognises
    // nothing. Throws only for a missing key, a bad address, a failed transfer or a body that
    // is no JSON.
    QCoro::Task<std::optional<RadarrParseResult>> parse(QString title, RadarrConnection connection);

    // The film of a grab whose release name matches a file.
    struct GrabMatch
    {
        qint64 tmdbId = 0;
        QString title;
        std::optional<qint64> year;
        std::optional<QString> downloadId;
        bool operator==(const GrabMatch &) const = default;
    };

    QCoro::Task<QList<RadarrMovie>> allMovies(RadarrConnection connection);
    // The library status of the film with this TMDB id. Only a film whose own TMDB id matches
    // counts: a server that ignores the filter answers with its whole library.
    QCoro::Task<std::optional<RadarrMovieStatus>> movies(qint64 tmdbId,
                                                         RadarrConnection connection);
    // Writes the film back with only "monitored" changed; a film already monitored is not
    // written again to monitor it.
    QCoro::Task<> setMonitored(qint64 movieId, bool monitored, RadarrConnection connection);
    // A film Radarr no longer has counts as deleted; the film is never put on the import
    // exclusion list.
    QCoro::Task<> deleteMovie(qint64 id, bool deleteFiles, RadarrConnection connection);
    // Deletes the film's file records one by one, then monitors the film again so Radarr
    // searches for it; a failed re-monitor is only logged.
    QCoro::Task<> clearMovieFiles(qint64 movieId, RadarrConnection connection);
    QCoro::Task<QList<RadarrHistoryRecord>> movieHistory(qint64 movieId,
                                                         RadarrConnection connection);
    // The first grab of the film, in Radarr's order, whose release name matches the file.
    QCoro::Task<std::optional<GrabMatch>> grabbedHistory(QString fileName, qint64 movieId,
                                                         RadarrConnection connection);

    // Adds the film Radarr finds for the TMDB id, under the Radarr root folder that is the
    // application's movie folder when there is one, so the library sees it where it expects.
    // Monitored films are searched for at once. Answers Radarr's id of the new film, when given.
    QCoro::Task<std::optional<qint64>> addMovie(qint64 tmdbId, bool monitored,
                                                RadarrConnection connection);
    // Tells Radarr to search its indexers for a film it holds.
    QCoro::Task<> searchMovie(qint64 radarrId, RadarrConnection connection);

    // Marks the film's newest grab or folder import as failed, so Radarr blocklists its
    // release. True only when Radarr took the mark; never throws.
    QCoro::Task<bool> markHistoryFailed(qint64 movieId, QString title, RadarrConnection connection);

    // Rejects the film's release: blocklists it through its queue row, else through its
    // history, then clears the film's file record and searches again. False when the film is
    // not in Radarr or neither way blocklisted; then the file is kept and no search is made,
    // since a new search could grab the same release again. Throws only when the film cannot
    // be looked up.
    QCoro::Task<bool> blocklistAndReplace(qint64 tmdbId, RadarrConnection connection);

    // Every row of the download queue that could be read, and whether that was all of them.
    struct Queue
    {
        QList<RadarrQueueItem> rows;
        bool queueComplete = false;
    };
    // How a removal treats a download that other films may share.
    enum class SharedDownloadCheck {
        refuseShared,
        unchecked,
        refuseUnlessAllEmpty,
        refuseUnlessAllUnimportable,
    };

    // The queue in pages of 200, at most 25 of them; a longer queue is read partly, and a
    // warning says so.
    QCoro::Task<Queue> fetchQueue(RadarrConnection connection);
    // Removes the row unless that would harm an import or another film's download: false when
    // refused (nothing is sent), true when removed or already gone. Radarr drops the download
    // from the client too when it never received data or holds an executable.
    QCoro::Task<bool> removeQueueItem(RadarrQueueItem row, bool blocklist,
                                      SharedDownloadCheck sharedDownloadCheck, bool skipRedownload,
                                      RadarrConnection connection);

    // Radarr's interactive search for one film: every release it found, in its order. Radarr
    // asks the indexers while the request waits, so it is given fifteen minutes.
    QCoro::Task<QList<RadarrRelease>> releases(qint64 movieId, RadarrConnection connection);
    // Asks Radarr to download the release. A refusal throws grabFailed at once; a host that
    // could not be reached is tried once more after half a second.
    QCoro::Task<> grabRelease(QString guid, qint64 indexerId, qint64 movieId,
                              RadarrConnection connection);

private:
    platform::Clock &m_clock;
    MoviesFolderSource m_moviesFolder;
};

} // namespace kivora
