#pragma once

// What the tests of the work around a rename share: a settings store, Radarr and Sonarr clients
// on FakeArr servers (connections stored only when a test asks), file operations whose Trash and
// moves can be refused, and a placed file in a temporary library.

#include "arr/ApiKeyCache.h"
#include "arr/RadarrService.h"
#include "arr/SonarrService.h"
#include "platform/ManualClock.h"
#include "platform/MemorySecretStore.h"
#include "renamer/RenamerResult.h"
#include "renamer/files/SafeFileMoves.h"
#include "renamer/processing/PipelineEvents.h"
#include "renamer/processing/PlacedFiles.h"
#include "renamer/processing/PlexItems.h"
#include "renamer/processing/ProcessedSources.h"
#include "renamer/processing/ReGrabWindowAccess.h"
#include "renamer/processing/RequestItems.h"
#include "renamer/processing/SubtitleFetching.h"
#include "support/FakeArr.h"
#include "support/RunTask.h"
#include "support/SettingsStoreFixture.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QJsonObject>
#include <QUuid>

#include <functional>
#include <stdexcept>

namespace kivora::test {

// Records every Trash and move; refuses them when told, else does them (the Trash by removing).
class RecordingFileOperations final : public FileOperations
{
public:
    bool refuseTrash = false;
    bool refuseMove = false;
    std::function<void()> onTrash; // runs before each Trash
    QStringList trashed;
    QList<std::pair<QString, QString>> moved;

    bool move(const QString &from, const QString &to) override
    {
        if (refuseMove)
            throw FileOperationError(QStringLiteral("read-only file system"));
        moved.append({from, to});
        return FileOperations::move(from, to);
    }
    void moveToTrash(const QString &path) override
    {
        if (onTrash)
            onTrash();
        if (refuseTrash)
            throw FileOperationError(QStringLiteral("no Trash on this volume"));
        trashed.append(path);
        QFile::remove(path);
    }
};

// The request list as a plain list; every call is written to `calls` ("markArrUnmonitored
// Heat"), each change applied to the stored item of the same id.
class FakeRequestItems final : public RequestItems
{
public:
    QList<WatchlistItem> list;
    QHash<QString, QSet<QString>> known;
    QStringList calls;
    std::optional<qint64> radarrIdFound;
    QList<std::pair<WatchlistStatus, StatusDetails>> statusChanges;

    QList<WatchlistItem> requestItems() const override { return list; }
    QCoro::Task<> linkRenamedFile(qint64 tmdbId, MediaType, ParsedInfo) override
    {
        calls << QStringLiteral("linkRenamedFile %1").arg(tmdbId);
        co_return;
    }
    void setReGrabRequestedAt(const WatchlistItem &item) override
    {
        calls << QStringLiteral("setReGrabRequestedAt ") + item.title;
    }
    QCoro::Task<std::optional<qint64>> ensureRadarrId(WatchlistItem item) override
    {
        calls << QStringLiteral("ensureRadarrId ") + item.title;
        co_return std::optional<qint64>(radarrIdFound);
    }
    QCoro::Task<> markDownloadedInPlex(WatchlistItem item) override
    {
        calls << QStringLiteral("markDownloadedInPlex ") + item.title;
        co_return;
    }
    QCoro::Task<> updateStatus(WatchlistItem item, WatchlistStatus status,
                               StatusDetails details) override
    {
        calls << QStringLiteral("updateStatus ") + item.title;
        statusChanges.append({status, details});
        co_return;
    }
    QHash<QString, QSet<QString>> knownPlexEpisodes() const override { return known; }
    void rememberKnownPlexEpisode(const WatchlistItem &item, const QString &tag) override
    {
        calls << QStringLiteral("rememberKnownPlexEpisode %1 %2").arg(item.title, tag);
    }
    void markArrUnmonitored(const WatchlistItem &item) override
    {
        calls << QStringLiteral("markArrUnmonitored ") + item.title;
    }
};

// Answers every lookup with the next scripted answer (the last one repeats); counts the lookups.
class FakePlexItems final : public PlexItems
{
public:
    PlexConnectionState state {PlexConnectionState::Kind::connected, {}};
    QList<EpisodeCheck> episodeAnswers;
    QList<PlexDuplicateCheck> titleAnswers;
    PlexMatchOutcome matchOutcome {PlexMatchOutcome::Kind::alreadyCorrect, {}};
    int episodeLookups = 0;
    int titleLookups = 0;
    QStringList verified;

    PlexConnectionState connectionState() const override { return state; }
    QCoro::Task<EpisodeCheck> checkEpisodeInPlex(QString, std::optional<int>, qint64, int,
                                                 int) override
    {
        ++episodeLookups;
        co_return episodeAnswers.isEmpty()
            ? EpisodeCheck {}
            : episodeAnswers.at(qMin(episodeLookups, int(episodeAnswers.size())) - 1);
    }
    QCoro::Task<PlexDuplicateCheck> checkTitleInPlex(QString, std::optional<int>, qint64,
                                                     std::optional<QString>) override
    {
        ++titleLookups;
        co_return titleAnswers.isEmpty()
            ? PlexDuplicateCheck {}
            : titleAnswers.at(qMin(titleLookups, int(titleAnswers.size())) - 1);
    }
    QCoro::Task<PlexMatchOutcome> verifyMatch(QString ratingKey, qint64,
                                              std::optional<int>) override
    {
        verified << ratingKey;
        co_return PlexMatchOutcome(matchOutcome);
    }
};

class FakePipelineEvents final : public PipelineEvents
{
public:
    QList<std::pair<WatchlistItem, PipelineEvent>> recorded;
    bool fail = false; // every event is refused with an error
    QCoro::Task<> recordEvent(WatchlistItem item, PipelineEvent event) override
    {
        if (fail)
            throw std::runtime_error("event store unavailable");
        recorded.append({item, event});
        co_return;
    }
};

class FakePlacedFiles final : public PlacedFiles
{
public:
    QStringList noted; // paths
    void notePlaced(const QUuid &, MediaType, const QString &path, const QDateTime &) override
    {
        noted << path;
    }
};

class FakeReGrabWindows final : public ReGrabWindowAccess
{
public:
    QSet<QString> open; // "412-S01E05"
    QStringList opened;
    static QString key(qint64 series, int season, int episode)
    {
        return QStringLiteral("%1-S%2E%3")
            .arg(series)
            .arg(season, 2, 10, QLatin1Char('0'))
            .arg(episode, 2, 10, QLatin1Char('0'));
    }
    bool isReGrabWindowOpen(qint64 series, int season, int episode) override
    {
        return open.contains(key(series, season, episode));
    }
    void openReGrabWindow(qint64 series, int season, int episode) override
    {
        opened << key(series, season, episode);
    }
};

class FakeProcessedSources final : public ProcessedSources
{
public:
    QList<QUrl> forgotten;
    void forgetProcessed(const QUrl &file) override { forgotten << file; }
};

// Writes a subtitle beside the video (".en.srt") when `answer` says saved.
class FakeSubtitles final : public SubtitleFetching
{
public:
    SubtitleFetchOutcome::Kind answer = SubtitleFetchOutcome::Kind::absent;
    QList<SubtitleRequest> requests;
    QList<PendingSubtitle> pending;
    int saves = 0;

    QCoro::Task<SubtitleFetchOutcome> fetchSubtitle(SubtitleRequest request) override
    {
        requests << request;
        if (answer != SubtitleFetchOutcome::Kind::saved)
            co_return SubtitleFetchOutcome {answer, {}};
        const QString video = request.videoFile.toLocalFile();
        const QString subtitle = video.left(video.lastIndexOf(u'.')) + QStringLiteral(".en.srt");
        QFile file(subtitle);
        if (file.open(QIODevice::WriteOnly))
            file.write("1\n00:00:01,000 --> 00:00:02,000\nHello\n");
        co_return SubtitleFetchOutcome {answer, QUrl::fromLocalFile(subtitle)};
    }
    QList<PendingSubtitle> pendingSubtitles() const override { return pending; }
    void setPendingSubtitles(QList<PendingSubtitle> list) override
    {
        pending = list;
        ++saves;
    }
};

inline PlexItems::EpisodeCheck episodes(QList<PlexEpisodeInfo> list)
{
    return {true, list};
}

inline PlexEpisodeInfo plexEpisode(int season, int episode, std::optional<QString> key)
{
    PlexEpisodeInfo info;
    info.seasonNumber = season;
    info.episodeNumber = episode;
    info.ratingKey = key;
    return info;
}

inline PlexDuplicateCheck foundInPlex(std::optional<QString> key)
{
    PlexDuplicateCheck check;
    check.existsInPlex = true;
    check.plexItemId = key;
    return check;
}

inline WatchlistItem requestItem(const QString &title, qint64 tmdbId, MediaType type,
                                 WatchlistStatus status = WatchlistStatus::downloading)
{
    WatchlistItem item;
    item.id = QUuid::createUuid();
    item.tmdbId = tmdbId;
    item.title = title;
    item.mediaType = type;
    item.status = status;
    return item;
}

struct ProcessingFixture
{
    ProcessingFixture()
    {
        settings.start();
        radarrConnection.id =
            QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff"));
        radarrConnection.name = QStringLiteral("Radarr");
        radarrConnection.serverURL = radarrServer.baseUrl();
        radarrConnection.isConnected = true;
        sonarrConnection.id =
            QUuid::fromString(QStringLiteral("7f9619ff-8b86-d011-b42d-00cf4fc964ff"));
        sonarrConnection.name = QStringLiteral("Sonarr");
        sonarrConnection.serverURL = sonarrServer.baseUrl();
        sonarrConnection.isConnected = true;
        runTask(radarr.saveAPIKey(QStringLiteral("key"), radarrConnection.id));
        runTask(sonarr.saveAPIKey(QStringLiteral("key"), sonarrConnection.id));
    }

    KivoSettingsStore &store() { return *settings.store; }
    void connectRadarr() { store().setRadarrConnection(radarrConnection); }
    void connectSonarr() { store().setSonarrConnection(sonarrConnection); }

    // A film Radarr holds, with one file record and a grab in its history, so a blocklist
    // through the history and a new search can follow.
    void radarrHolds(qint64 tmdbId)
    {
        radarrServer.movies = {
            QJsonObject {{QStringLiteral("id"), 5},
                         {QStringLiteral("tmdbId"), tmdbId},
                         {QStringLiteral("title"), QStringLiteral("Heat")},
                         {QStringLiteral("hasFile"), true},
                         {QStringLiteral("isAvailable"), true},
                         {QStringLiteral("monitored"), true},
                         {QStringLiteral("status"), QStringLiteral("released")}}};
        radarrServer.movieFiles = {
            QJsonObject {{QStringLiteral("id"), 12}, {QStringLiteral("movieId"), 5}}};
        radarrServer.history = {
            QJsonObject {{QStringLiteral("id"), 77},
                         {QStringLiteral("movieId"), 5},
                         {QStringLiteral("eventType"), QStringLiteral("grabbed")}}};
        radarrServer.server().on("POST", QStringLiteral("/api/v3/history/failed/*")).reply(200);
    }

    // A file in the library folder; its URL.
    QUrl placedFile(const QString &name, const QByteArray &contents = "video")
    {
        return QUrl::fromLocalFile(library.write(name, contents));
    }

    SettingsStoreFixture settings;
    platform::MemorySecretStore secrets;
    ApiKeyCache keys {ApiKeyCache::secretStoreReader(secrets)};
    platform::ManualClock arrClock;
    RadarrService radarr {secrets, keys, arrClock};
    SonarrService sonarr {secrets, keys, arrClock};
    FakeArr radarrServer {FakeArr::Kind::radarr, QStringLiteral("key")};
    FakeArr sonarrServer {FakeArr::Kind::sonarr, QStringLiteral("key")};
    RadarrConnection radarrConnection;
    SonarrConnection sonarrConnection;
    RecordingFileOperations files;
    FakeRequestItems requestItems;
    TempFolder library;
};

// A result for a file already placed at `newURL`.
inline RenamerResult placedResult(const QUrl &newURL, qint64 tmdbId, MediaType type,
                                  std::optional<int> season = std::nullopt,
                                  std::optional<int> episode = std::nullopt)
{
    RenamerResult result;
    result.originalURL = newURL;
    result.newURL = newURL;
    result.chosenMatch.id = tmdbId;
    result.chosenMatch.title = QStringLiteral("Heat");
    result.parsedInfo.mediaType = type;
    result.parsedInfo.season = season;
    result.parsedInfo.episode = episode;
    return result;
}

} // namespace kivora::test
