#include "arr/RadarrService.h"

#include "core/Json.h"
#include "core/models/IntegrationError.h"
#include "platform/Http.h"

#include <QJsonObject>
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

RadarrService::RadarrService(platform::SecretStore &secrets, ApiKeyCache &keys, QObject *parent)
    : ArrServiceBase(radarrKeyService, u"Radarr"_s, secrets, keys, parent)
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

} // namespace kivora
