#include "backend/WatchlistServerClient.h"

#include "backend/ClientIDManager.h"
#include "backend/RequestLimitRefusal.h"
#include "core/AppLogger.h"
#include "core/models/PlexModels.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const QString kItemsPath = u"v1/watchlist"_s;
const QString kSaveLabel = u"watchlist/save"_s;
const QString kLabel = u"watchlist"_s;

const BackendDataError::Texts &errorTexts()
{
    static const BackendDataError::Texts texts {u"Watchlist server error (HTTP "_s,
                                                u"Watchlist: failed to construct URL for "_s,
                                                u"Watchlist: unreadable response from "_s};
    return texts;
}

// An instant as the backend takes it: seconds since 1970, fractions kept; no date as 0.
double secondsSince1970(const QDateTime &instant)
{
    return instant.isValid() ? double(instant.toMSecsSinceEpoch()) / 1000.0 : 0.0;
}

// The backend keeps these lists as the text of a JSON array.
QString listText(const QStringList &list)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

template<class T>
void insertIfSet(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    if (value)
        object.insert(key, *value);
}

} // namespace

WatchlistServerClient::WatchlistServerClient()
    : WatchlistServerClient(BackendDataClient(), [] { return ClientIDManager::shared().userID(); })
{ }

WatchlistServerClient::WatchlistServerClient(BackendDataClient frame,
                                             MemberUserIdSource memberUserId,
                                             platform::Clock &clock)
    : m_frame(std::move(frame))
    , m_memberUserId(std::move(memberUserId))
    , m_clock(clock)
{ }

QString WatchlistServerClient::memberUserId() const
{
    return m_memberUserId ? m_memberUserId() : QString();
}

void WatchlistServerClient::refuseDemoFixture(const WatchlistItem &item, const QString &label)
{
    if (!isDemoWatchlistItemId(item.id))
        return;
    AppLogger::shared().warning(
        u"%1: refused demo fixture '%2' (%3) — demo data must never reach the server"_s.arg(
            label, item.title, watchlistIdText(item.id)));
    throw DemoFixtureRefusal(label, u"demo fixture '%1'"_s.arg(item.title));
}

void WatchlistServerClient::validate(const platform::HttpResponse &response, bool readRefusal)
{
    if (response.isSuccess())
        return;
    if (readRefusal) {
        if (std::optional<RequestLimitRefusal> refusal =
                RequestLimitRefusal::parse(response.status, response.body))
            throw *refusal;
    }
    throw WatchlistServerError::serverError(response.status);
}

QJsonObject WatchlistServerClient::wireRecord(const WatchlistItem &item) const
{
    QJsonObject record {
        {u"id"_s, watchlistIdText(item.id)},
        {u"tmdb_id"_s, item.tmdbId},
        {u"title"_s, item.title},
        {u"media_type"_s, json::rawValue(item.mediaType)},
        {u"status"_s, json::rawValue(item.status)},
        {u"date_added"_s, secondsSince1970(item.dateAdded)},
        {u"date_status_changed"_s, secondsSince1970(item.dateStatusChanged)},
        {u"is_downloaded_in_plex"_s, item.isDownloadedInPlex ? 1 : 0},
        {u"is_arr_unmonitored"_s, item.isArrUnmonitored ? 1 : 0},
        {u"genres"_s, listText(item.genres)},
        {u"alternate_titles"_s, listText(item.alternateTitles)},
        {u"last_modified"_s, secondsSince1970(m_clock.now())},
        {u"added_by_user_id"_s, item.addedByUserId.value_or(QString())},
    };
    insertIfSet(record, u"imdb_id"_s, item.imdbId);
    insertIfSet(record, u"tvdb_id"_s, item.tvdbId);
    insertIfSet(record, u"year"_s, item.year);
    insertIfSet(record, u"poster_path"_s, item.posterPath);
    insertIfSet(record, u"radarr_id"_s, item.radarrId);
    insertIfSet(record, u"sonarr_id"_s, item.sonarrId);
    insertIfSet(record, u"quality_profile_id"_s, item.qualityProfileId);
    insertIfSet(record, u"destination_path"_s, item.destinationPath);
    insertIfSet(record, u"error_message"_s, item.errorMessage);
    insertIfSet(record, u"episode_tag"_s, item.episodeTag);
    insertIfSet(record, u"episode_title"_s, item.episodeTitle);
    insertIfSet(record, u"added_by_display_name"_s, item.addedByDisplayName);
    insertIfSet(record, u"source_label"_s, item.sourceLabel);
    insertIfSet(record, u"original_language"_s, item.originalLanguage);
    if (item.reGrabRequestedAt)
        record.insert(u"regrab_requested_at"_s, secondsSince1970(*item.reGrabRequestedAt));
    if (item.bestAvailableRequestedAt)
        record.insert(u"best_available_requested_at"_s,
                      secondsSince1970(*item.bestAvailableRequestedAt));
    return record;
}

QCoro::Task<> WatchlistServerClient::save(WatchlistItem item,
                                          platform::CancellationToken cancellation)
{
    refuseDemoFixture(item, kSaveLabel);
    // The record is stamped before the first suspension: the client may go away meanwhile.
    const QJsonObject record = wireRecord(item);
    const BackendDataClient frame = m_frame;
    platform::HttpRequest request = co_await frame.makeRequest(kItemsPath, "POST", cancellation);
    BackendDataClient::setJsonBody(request, record);
    const platform::HttpResponse response = co_await frame.send(request, kSaveLabel, true);
    validate(response, true);
}

QCoro::Task<> WatchlistServerClient::deleteItem(QUuid id, platform::CancellationToken cancellation)
{
    const BackendDataClient frame = m_frame;
    const platform::HttpRequest request =
        co_await frame.makeRequest(kItemsPath + u'/' + watchlistIdText(id), "DELETE", cancellation);
    const platform::HttpResponse response = co_await frame.send(request, kLabel);
    validate(response, false);
}

WatchlistServerError WatchlistServerError::serverError(int statusCode)
{
    return WatchlistServerError(errorTexts(), Kind::serverError, statusCode, {});
}

WatchlistServerError WatchlistServerError::invalidURL(const QString &path)
{
    return WatchlistServerError(errorTexts(), Kind::invalidURL, 0, path);
}

WatchlistServerError WatchlistServerError::invalidResponse(const QString &path)
{
    return WatchlistServerError(errorTexts(), Kind::invalidResponse, 0, path);
}

} // namespace kivora
