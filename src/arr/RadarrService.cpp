#include "arr/RadarrService.h"

#include "arr/ArrAddAnswer.h"
#include "arr/ArrQueueRules.h"
#include "arr/ReleaseFileMatching.h"
#include "core/AppLogger.h"
#include "core/Json.h"
#include "core/models/IntegrationError.h"
#include "core/models/TitleFolders.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/text/FileNames.h"
#include "core/text/StrictParsing.h"
#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

constexpr auto requestTimeout = 60s;
constexpr auto parseTimeout = 10s;
constexpr auto releaseSearchTimeout = 900s;
constexpr auto grabRetryPause = 500ms;

// The transfer failures that mean the host was not reached at all; anything else (a time-out
// above all) may have reached Radarr, and a grab is not sent twice then.
bool hostWasUnreachable(const platform::HttpError &error)
{
    if (error.kind() != platform::HttpError::Kind::transport)
        return false;
    switch (error.networkError()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return true;
    default:
        return false;
    }
}

std::optional<qint64> integerAt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

std::optional<QString> textAt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// One "/" between the root and the name, whatever the root ends with.
QString joinedPath(const QString &root, const QString &name)
{
    const QString trimmed = trimmingTrailingSlashes(root);
    return trimmed.endsWith(u'/') ? trimmed + name : trimmed + u'/' + name;
}

// A service deleted while one of its calls was suspended ends that call as cancelled.
void ensureAlive(const QPointer<RadarrService> &self)
{
    if (!self)
        throw platform::HttpError::cancelled();
}

} // namespace

RadarrService::RadarrService(platform::SecretStore &secrets, ApiKeyCache &keys,
                             platform::Clock &clock, QObject *parent)
    : ArrServiceBase(radarrKeyService, u"Radarr"_s, secrets, keys, parent)
    , m_clock(clock)
    , m_moviesFolder([]() -> std::optional<QString> {
        const QUrl folder = KivoSettingsStore::shared().moviesTargetURL();
        if (folder.isEmpty())
            return std::nullopt;
        return folder.isLocalFile() ? folder.toLocalFile() : folder.path();
    })
{ }

QCoro::Task<QList<RadarrHistoryRecord>> RadarrService::fetchHistory(std::optional<QDateTime> since,
                                                                    RadarrConnection connection)
{
    QPointer<RadarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    QList<RadarrHistoryRecord> records;
    const QueryItems extraItems {{u"includeMovie"_s, u"true"_s}};
    const auto readPage = [&records](const QByteArray &body) {
        const auto page = json::decode<ArrHistoryResponse<RadarrHistoryRecord>>(body);
        records.append(page.records);
        return historyPageOf(page);
    };
    co_await readHistoryPages(connection.serverURL, key, extraItems, since, readPage);
    co_return records;
}

QCoro::Task<std::optional<RadarrParseResult>> RadarrService::parse(QString title,
                                                                   RadarrConnection connection)
{
    const QString key = co_await apiKey(connection.id);
    HttpRequest read = request(connection.serverURL, u"/api/v3/parse"_s, key, parseTimeout);
    // Every reserved character is encoded: Radarr reads a bare "+" as a blank, and "&", "#" or
    // "%" would cut or garble the name.
    read.url.setQuery(u"title="_s + QString::fromLatin1(QUrl::toPercentEncoding(title)),
                      QUrl::StrictMode);
    const HttpResponse response = co_await platform::Http::send(std::move(read));
    if (!response.isSuccess())
        co_return std::nullopt;
    const QJsonValue answer = json::parse(response.body).raw();
    const QJsonValue parsed = answer.toObject().value(u"parsedMovieInfo"_s);
    if (!answer.isObject() || !parsed.isObject())
        co_return std::nullopt;
    // Some Radarr versions send only the list of titles, and older ones a year of 0 for a name
    // without one.
    std::optional<QString> parsedTitle = textAt(parsed.toObject(), u"movieTitle"_s);
    if (!parsedTitle) {
        const QJsonValue first = parsed.toObject().value(u"movieTitles"_s).toArray().first();
        if (first.isString())
            parsedTitle = first.toString();
    }
    std::optional<qint64> year = integerAt(parsed.toObject(), u"year"_s);
    if (year && *year <= 0)
        year.reset();
    const QJsonValue movieValue = answer.toObject().value(u"movie"_s);
    const QJsonObject movie = movieValue.isObject() ? movieValue.toObject() : QJsonObject();
    const std::optional<qint64> movieId = integerAt(movie, u"id"_s);
    if (!parsedTitle && !movieId)
        co_return std::nullopt;
    const std::optional<QString> movieTitle = textAt(movie, u"title"_s);
    co_return RadarrParseResult {movieId, integerAt(movie, u"tmdbId"_s),
                                 movieTitle ? movieTitle : parsedTitle, year};
}

QCoro::Task<QList<RadarrRelease>> RadarrService::releases(qint64 movieId,
                                                          RadarrConnection connection)
{
    const QString key = co_await apiKey(connection.id);
    HttpRequest search =
        request(connection.serverURL, u"/api/v3/release?movieId="_s + QString::number(movieId), key,
                releaseSearchTimeout);
    const HttpResponse response = co_await sendExpectingSuccess(std::move(search));
    const QJsonValue answer = json::parse(response.body).raw();
    const QJsonArray items = answer.toArray();
    const bool allObjects = answer.isArray()
        && std::all_of(items.begin(), items.end(),
                       [](const QJsonValue &item) { return item.isObject(); });
    if (!allObjects) {
        AppLogger::shared().error(u"RadarrRelease: response is not a JSON array"_s);
        throw IntegrationError(IntegrationError::Case::connectionFailed);
    }
    QList<RadarrRelease> found;
    found.reserve(items.size());
    for (const QJsonValue &item : items)
        found.append(RadarrRelease::fromJson(item.toObject()));
    co_return found;
}

QCoro::Task<> RadarrService::grabRelease(QString guid, qint64 indexerId, qint64 movieId,
                                         RadarrConnection connection)
{
    const QString key = co_await apiKey(connection.id);
    HttpRequest grab = request(connection.serverURL, u"/api/v3/release"_s, key, requestTimeout);
    grab.method = "POST";
    grab.headers.set("Content-Type", "application/json");
    grab.body =
        QJsonDocument(
            QJsonObject {{u"guid"_s, guid}, {u"indexerId"_s, indexerId}, {u"movieId"_s, movieId}})
            .toJson(QJsonDocument::Compact);
    platform::Clock &clock = m_clock;
    QPointer<RadarrService> self(this);
    HttpResponse response;
    for (int attempt = 1;; ++attempt) {
        std::optional<QString> unreachable;
        try {
            response = co_await platform::Http::send(grab);
            break;
        } catch (const platform::HttpError &error) {
            if (attempt > 1 || !hostWasUnreachable(error))
                throw;
            unreachable = error.message();
        }
        AppLogger::shared().debug(
            u"Radarr grab release: network error on attempt %1, retrying — %2"_s.arg(attempt).arg(
                *unreachable));
        // A cancelled pause only hurries the second attempt.
        co_await clock.sleep(grabRetryPause);
    }
    if (response.isSuccess())
        co_return;
    ensureAlive(self);
    failGrab(response, u", movieId: "_s + QString::number(movieId));
}

QCoro::Task<RadarrService::Queue> RadarrService::fetchQueue(RadarrConnection connection)
{
    QPointer<RadarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    Queue queue;
    const auto readPage = [&queue](const QByteArray &body) {
        const auto answer = json::decode<RadarrQueueResponse>(body);
        queue.rows.append(answer.records);
        return QueuePage {answer.records.size(), answer.totalRecords};
    };
    const QueryItems includeItems {{u"includeMovie"_s, u"true"_s}};
    queue.queueComplete =
        co_await readQueuePages(connection.serverURL, key, includeItems, readPage);
    co_return queue;
}

QCoro::Task<bool> RadarrService::removeQueueItem(RadarrQueueItem row, bool blocklist,
                                                 SharedDownloadCheck sharedDownloadCheck,
                                                 bool skipRedownload, RadarrConnection connection)
{
    QPointer<RadarrService> self(this);
    const RemovableQueueRow target = removableRow(row);
    if (refusesImporting(target))
        co_return false;
    if (sharedDownloadCheck != SharedDownloadCheck::unchecked) {
        const Queue queue = co_await fetchQueue(connection);
        ensureAlive(self);
        const SharedDownloadGuard guard = sharedDownloadCheck == SharedDownloadCheck::refuseShared
            ? SharedDownloadGuard::refuseShared
            : sharedDownloadCheck == SharedDownloadCheck::refuseUnlessAllEmpty
            ? SharedDownloadGuard::allowIfNoData
            : SharedDownloadGuard::allowIfUnimportable;
        if (refusesSharedDownload(target, queuerules::views(queue.rows), queue.queueComplete,
                                  guard, u"films"_s))
            co_return false;
    }
    co_return co_await sendQueueRemoval(connection.serverURL, connection.id, target, blocklist,
                                        skipRedownload);
}

QCoro::Task<QList<RadarrMovie>> RadarrService::allMovies(RadarrConnection connection)
{
    const QString key = co_await apiKey(connection.id);
    HttpRequest read = request(connection.serverURL, u"/api/v3/movie"_s, key, requestTimeout);
    const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
    co_return json::decode<QList<RadarrMovie>>(response.body);
}

QCoro::Task<std::optional<RadarrMovieStatus>> RadarrService::movies(qint64 tmdbId,
                                                                    RadarrConnection connection)
{
    const QString key = co_await apiKey(connection.id);
    HttpRequest read = request(connection.serverURL, u"/api/v3/movie"_s, key, requestTimeout);
    QUrlQuery query;
    query.addQueryItem(u"tmdbId"_s, QString::number(tmdbId));
    read.url.setQuery(query);
    const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
    for (const RadarrMovie &movie : json::decode<QList<RadarrMovie>>(response.body)) {
        if (movie.tmdbId != tmdbId)
            continue;
        co_return RadarrMovieStatus {movie.id,      movie.tmdbId,      movie.title,
                                     movie.hasFile, movie.isAvailable, movie.monitored,
                                     movie.status,  movie.sizeOnDisk,  movie.runtime};
    }
    co_return std::nullopt;
}

QCoro::Task<> RadarrService::setMonitored(qint64 movieId, bool monitored,
                                          RadarrConnection connection)
{
    QPointer<RadarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    const QString path = u"/api/v3/movie/"_s + QString::number(movieId);
    QJsonObject movie = co_await readRecord(connection.serverURL, key, path);
    const QJsonValue current = movie.value(u"monitored"_s);
    if (monitored && current.isBool() && current.toBool()) {
        AppLogger::shared().info(
            u"Radarr movie %1 already monitored — skipping re-monitor"_s.arg(movieId));
        co_return;
    }
    movie.insert(u"monitored"_s, monitored);
    ensureAlive(self);
    co_await writeRecord(connection.serverURL, key, path, movie);
    const QJsonValue titleValue = movie.value(u"title"_s);
    const QString title = titleValue.isString() ? titleValue.toString() : u"Unknown"_s;
    if (monitored)
        AppLogger::shared().info(u"Re-monitored '%1' in Radarr (ID: %2)"_s.arg(title).arg(movieId));
    else
        AppLogger::shared().info(
            u"Unmonitored '%1' in Radarr (ID: %2) after successful rename"_s.arg(title).arg(
                movieId));
}

QCoro::Task<> RadarrService::deleteMovie(qint64 id, bool deleteFiles, RadarrConnection connection)
{
    const QString key = co_await apiKey(connection.id);
    HttpRequest remove = request(connection.serverURL,
                                 u"/api/v3/movie/%1?deleteFiles=%2&addImportExclusion=false"_s.arg(
                                     QString::number(id), deleteFiles ? u"true"_s : u"false"_s),
                                 key, requestTimeout);
    remove.method = "DELETE";
    const QString item = u"Radarr movie "_s + QString::number(id);
    QPointer<RadarrService> self(this);
    const HttpResponse response = co_await platform::Http::send(std::move(remove));
    ensureAlive(self);
    acceptDeleteAnswer(response, item);
}

QCoro::Task<> RadarrService::clearMovieFiles(qint64 movieId, RadarrConnection connection)
{
    const QString key = co_await apiKey(connection.id);
    QPointer<RadarrService> self(this);
    HttpRequest read =
        request(connection.serverURL, u"/api/v3/moviefile?movieId="_s + QString::number(movieId),
                key, requestTimeout);
    const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
    // An unreadable list is no list: the film is still monitored again below.
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    QList<qint64> ids;
    for (const QJsonValue &item : document.array()) {
        const std::optional<qint64> id = integerAt(item.toObject(), u"id"_s);
        if (id && *id > 0)
            ids.append(*id);
    }
    for (const qint64 id : ids) {
        if (!self)
            co_return;
        HttpRequest remove =
            request(connection.serverURL, u"/api/v3/moviefile/"_s + QString::number(id), key,
                    requestTimeout);
        remove.method = "DELETE";
        co_await sendExpectingSuccess(std::move(remove));
    }
    if (!self)
        co_return;
    std::exception_ptr failure;
    try {
        co_await setMonitored(movieId, true, connection);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        AppLogger::shared().warning(
            u"Radarr: could not re-monitor movie %1 after clearing its file record (%2); it may "
            "stay unmonitored and never be searched"_s.arg(
                QString::number(movieId), ArrServiceBase::describeFailure(failure)));
    if (!ids.isEmpty())
        AppLogger::shared().info(
            u"Cleared %1 Radarr file record(s) for movie %2 after removing the rejected file"_s.arg(
                QString::number(ids.size()), QString::number(movieId)));
    else
        AppLogger::shared().debug(u"Radarr held no file record for movie %1"_s.arg(movieId));
}

QCoro::Task<QList<RadarrHistoryRecord>> RadarrService::movieHistory(qint64 movieId,
                                                                    RadarrConnection connection)
{
    const QString key = co_await apiKey(connection.id);
    HttpRequest read = request(connection.serverURL, u"/api/v3/history/movie"_s, key, parseTimeout);
    QUrlQuery query;
    query.addQueryItem(u"movieId"_s, QString::number(movieId));
    query.addQueryItem(u"includeMovie"_s, u"true"_s);
    read.url.setQuery(query);
    const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
    co_return json::decode<QList<RadarrHistoryRecord>>(response.body);
}

QCoro::Task<std::optional<RadarrService::GrabMatch>>
RadarrService::grabbedHistory(QString fileName, qint64 movieId, RadarrConnection connection)
{
    const QList<RadarrHistoryRecord> history = co_await movieHistory(movieId, connection);
    for (const RadarrHistoryRecord &record : history) {
        if (record.movieId != movieId || record.eventType != u"grabbed"_s || !record.movie
            || !record.sourceTitle || !releaseFileMatchesTitle(record.sourceTitle, fileName))
            continue;
        co_return GrabMatch {record.movie->tmdbId, record.movie->title, record.movie->year,
                             record.downloadId};
    }
    co_return std::nullopt;
}

QCoro::Task<bool> RadarrService::markHistoryFailed(qint64 movieId, QString title,
                                                   RadarrConnection connection)
{
    const QueryItems queryItems {{u"movieId"_s, QString::number(movieId)},
                                 {u"includeMovie"_s, u"false"_s}};
    const auto anyGrab = [](const QJsonObject &) { return true; };
    HistoryMark mark;
    std::exception_ptr failure;
    try {
        mark = co_await markNewestGrabFailed(connection.serverURL, connection.id,
                                             u"/api/v3/history/movie"_s, queryItems, anyGrab);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::shared().debug(
            u"Radarr blocklist: history/failed fallback error for '%1': %2"_s.arg(
                title, describeFailure(failure)));
        co_return false;
    }
    switch (mark.outcome) {
    case HistoryMark::Outcome::marked:
        AppLogger::shared().info(
            u"Radarr: marked history as failed for '%1' (history %2) — release blocklisted"_s.arg(
                title, QString::number(mark.recordId)));
        co_return true;
    case HistoryMark::Outcome::nothingToMark:
        AppLogger::shared().debug(
            u"Radarr blocklist: no history to mark as failed for '%1'"_s.arg(title));
        co_return false;
    case HistoryMark::Outcome::refused:
        break;
    }
    co_return false;
}

QCoro::Task<std::optional<qint64>> RadarrService::addMovie(qint64 tmdbId, bool monitored,
                                                           RadarrConnection connection)
{
    const QString key = co_await apiKey(connection.id);
    if (!connection.defaultQualityProfileId || !connection.defaultRootPath)
        throw IntegrationError(IntegrationError::Case::missingConfiguration);
    QPointer<RadarrService> self(this);
    HttpRequest lookup =
        request(connection.serverURL, u"/api/v3/movie/lookup/tmdb"_s, key, requestTimeout);
    QUrlQuery query;
    query.addQueryItem(u"tmdbId"_s, QString::number(tmdbId));
    lookup.url.setQuery(query);
    const HttpResponse found = co_await sendExpectingSuccess(std::move(lookup));
    RadarrMovieLookup movie = json::decode<RadarrMovieLookup>(found.body);

    QList<RootFolder> roots;
    try {
        roots = co_await rootFolders(connection.serverURL, connection.id);
    } catch (...) {
        // Without Radarr's folders the film still goes under the connection's default root.
        roots.clear();
    }
    if (!self)
        throw IntegrationError(IntegrationError::Case::connectionFailed);

    const QString folderName = sanitizedFileName(
        movie.year ? u"%1 (%2)"_s.arg(movie.title, QString::number(*movie.year)) : movie.title);
    const std::optional<QString> moviesFolder = m_moviesFolder ? m_moviesFolder() : std::nullopt;
    std::optional<QString> rootFolderPath;
    std::optional<QString> path;
    if (moviesFolder) {
        const QString wanted = trimmingTrailingSlashes(*moviesFolder);
        for (const RootFolder &root : roots) {
            if (trimmingTrailingSlashes(root.path) == wanted) {
                rootFolderPath = root.path;
                path = joinedPath(root.path, folderName);
                break;
            }
        }
    }
    if (!rootFolderPath) {
        rootFolderPath = *connection.defaultRootPath;
        path = joinedPath(*connection.defaultRootPath, folderName);
        AppLogger::shared().warning(
            u"Radarr: adding '%1' at %2; the app's movie folder is not one of Radarr's root "
            "folders, so the library guard counts it under another root"_s.arg(movie.title, *path));
    }
    movie.rootFolderPath = rootFolderPath;
    movie.path = path;
    movie.qualityProfileId = connection.defaultQualityProfileId;
    movie.minimumAvailability = connection.defaultMinimumAvailability.value_or(u"released"_s);
    movie.monitored = monitored;
    movie.addOptions = RadarrAddOptions {monitored};

    HttpRequest add = request(connection.serverURL, u"/api/v3/movie"_s, key, requestTimeout);
    add.method = "POST";
    add.headers.set("Content-Type", "application/json");
    add.body = json::encode(movie);
    const std::optional<qint64> newId = co_await sendAdd(std::move(add));
    AppLogger::shared().info(
        u"Successfully added movie (TMDb ID: %1, Radarr ID: %2) to Radarr"_s.arg(
            QString::number(tmdbId), newId ? QString::number(*newId) : u"nil"_s));
    co_return newId;
}

QCoro::Task<> RadarrService::searchMovie(qint64 radarrId, RadarrConnection connection)
{
    const QString key = co_await apiKey(connection.id);
    HttpRequest command = request(connection.serverURL, u"/api/v3/command"_s, key, requestTimeout);
    command.method = "POST";
    command.headers.set("Content-Type", "application/json");
    command.body = QJsonDocument(QJsonObject {{u"name"_s, u"MoviesSearch"_s},
                                              {u"movieIds"_s, QJsonArray {radarrId}}})
                       .toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await platform::Http::send(std::move(command));
    if (response.isSuccess()) {
        AppLogger::shared().info(u"Triggered Radarr movie search for Radarr ID %1"_s.arg(radarrId));
        co_return;
    }
    const std::optional<QString> text = text::decodeUtf8(response.body);
    AppLogger::shared().error(u"Radarr grab release failed (HTTP %1): %2"_s.arg(
        QString::number(response.status), text.value_or(u"no body"_s)));
    throw IntegrationError::grabFailed(response.status, text);
}

QCoro::Task<bool> RadarrService::blocklistAndReplace(qint64 tmdbId, RadarrConnection connection)
{
    QPointer<RadarrService> self(this);
    const std::optional<RadarrMovieStatus> movie = co_await movies(tmdbId, connection);
    if (!movie) {
        AppLogger::shared().warning(
            u"Radarr blocklist: movie not found in Radarr (TMDB ID: %1)"_s.arg(tmdbId));
        co_return false;
    }
    const QString title = movie->title;
    const auto queueCheckFailed = [title](const std::exception_ptr &failure) {
        AppLogger::shared().debug(u"Radarr blocklist: queue check failed for '%1': %2"_s.arg(
            title, ArrServiceBase::describeFailure(failure)));
    };

    bool blocklisted = false;
    std::exception_ptr failure;
    std::optional<RadarrQueueItem> row;
    try {
        const Queue queue = co_await fetchQueue(connection);
        for (const RadarrQueueItem &candidate : queue.rows) {
            if (candidate.movieId == movie->radarrId) {
                row = candidate;
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        queueCheckFailed(failure);
    if (!self)
        co_return false;
    if (row) {
        try {
            blocklisted = co_await removeQueueItem(*row, true, SharedDownloadCheck::refuseShared,
                                                   false, connection);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            queueCheckFailed(failure);
        else if (blocklisted)
            AppLogger::shared().info(
                u"Radarr: removed queue item and blocklisted release for '%1' (queue ID %2)"_s.arg(
                    title, QString::number(row->id)));
    }
    if (!self)
        co_return false;
    if (!blocklisted)
        blocklisted = co_await markHistoryFailed(movie->radarrId, title, connection);
    if (!blocklisted) {
        // Clearing the record deletes the file, and a new search could grab the very release
        // that was meant to be rejected: keep what is there.
        AppLogger::shared().warning(
            u"Radarr blocklist: could not blocklist the release of '%1'; keeping its file and "
            "not searching again"_s.arg(title));
        co_return false;
    }
    if (!self)
        co_return true;

    failure = nullptr;
    try {
        co_await clearMovieFiles(movie->radarrId, connection);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        AppLogger::shared().warning(
            u"Radarr: clearing the file record after removing '%1' failed (%2); Radarr may "
            "still think the film is in hand"_s.arg(title,
                                                    ArrServiceBase::describeFailure(failure)));
    if (!self)
        co_return true;
    failure = nullptr;
    try {
        co_await searchMovie(movie->radarrId, connection);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        AppLogger::shared().error(u"Radarr: failed to trigger re-search for '%1': %2"_s.arg(
            title, ArrServiceBase::describeFailure(failure)));
    co_return true;
}

} // namespace kivora
