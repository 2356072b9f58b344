#include "arr/RadarrService.h"

#include "core/AppLogger.h"
#include "core/Json.h"
#include "core/models/IntegrationError.h"
#include "core/text/StrictParsing.h"
#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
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
constexpr int historyPageSize = 100;
constexpr int historyPageLimit = 10;
constexpr auto releaseSearchTimeout = 900s;
constexpr auto grabRetryPause = 500ms;
constexpr qsizetype logTextLimit = 300;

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

// Positions where each user-perceived character of `text` starts, and its end.
QList<qsizetype> graphemeBoundaries(const QString &text)
{
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        boundaries.append(at);
    return boundaries;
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

} // namespace

RadarrService::RadarrService(platform::SecretStore &secrets, ApiKeyCache &keys,
                             platform::Clock &clock, QObject *parent)
    : ArrServiceBase(radarrKeyService, u"Radarr"_s, secrets, keys, parent)
    , m_clock(clock)
{ }

QDateTime RadarrService::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QCoro::Task<QList<RadarrHistoryRecord>> RadarrService::fetchHistory(std::optional<QDateTime> since,
                                                                    RadarrConnection connection)
{
    const QString key = co_await apiKey(connection.id);
    QList<RadarrHistoryRecord> records;
    for (int page = 1;; ++page) {
        HttpRequest read = request(connection.serverURL, u"/api/v3/history"_s, key, requestTimeout);
        QUrlQuery query;
        query.addQueryItem(u"page"_s, QString::number(page));
        query.addQueryItem(u"pageSize"_s, QString::number(historyPageSize));
        query.addQueryItem(u"sortKey"_s, u"date"_s);
        query.addQueryItem(u"sortDirection"_s, u"descending"_s);
        query.addQueryItem(u"includeMovie"_s, u"true"_s);
        read.url.setQuery(query);
        const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
        const auto answer = json::decode<ArrHistoryResponse<RadarrHistoryRecord>>(response.body);
        records.append(answer.records);

        if (!since || *since == distantPast())
            break;
        const std::optional<QDateTime> oldest = records.isEmpty()
            ? std::nullopt
            : parseArrDate(std::optional<QString>(records.last().date));
        if (!oldest || *oldest <= *since || answer.records.isEmpty()
            || records.size() >= answer.totalRecords || page == historyPageLimit)
            break;
    }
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
    const std::optional<QString> parsedTitle = textAt(parsed.toObject(), u"movieTitle"_s);
    const std::optional<qint64> year = integerAt(parsed.toObject(), u"year"_s);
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
    const std::optional<QString> text = text::decodeUtf8(response.body);
    AppLogger::shared().error(u"Radarr grab release failed (HTTP %1, movieId: %2): %3"_s.arg(
        QString::number(response.status), QString::number(movieId),
        truncatedForLog(text).value_or(u"no body"_s)));
    throw IntegrationError::grabFailed(response.status, text);
}

std::optional<QString> RadarrService::truncatedForLog(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QList<qsizetype> boundaries = graphemeBoundaries(*text);
    if (boundaries.size() <= logTextLimit)
        return text;
    QString shortened = *text;
    const qsizetype lineEnd = shortened.indexOf(QRegularExpression(u"[\\n\\r]"_s));
    if (lineEnd >= 0)
        shortened.truncate(lineEnd);
    const QList<qsizetype> kept = graphemeBoundaries(shortened);
    if (kept.size() > logTextLimit)
        shortened.truncate(kept.at(logTextLimit - 1));
    return shortened + u" [truncated, %1 chars total]"_s.arg(boundaries.size());
}

} // namespace kivora
