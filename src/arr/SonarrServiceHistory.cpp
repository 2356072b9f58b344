#include "arr/ReleaseFileMatching.h"
#include "arr/SonarrService.h"
#include "core/Json.h"
#include "core/models/IntegrationError.h"
#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

// Sonarr's clock and ours may disagree a little; a grab stamped just before `since` is the one
// that was asked for.
constexpr qint64 grabClockToleranceSeconds = 5;

} // namespace

QCoro::Task<QList<SonarrHistoryRecord>> SonarrService::history(std::optional<QDateTime> since,
                                                               SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    QList<SonarrHistoryRecord> records;
    const QueryItems extraItems {{u"includeSeries"_s, u"true"_s}, {u"includeEpisode"_s, u"true"_s}};
    const auto readPage = [&records](const QByteArray &body) {
        const auto page = json::decode<ArrHistoryResponse<SonarrHistoryRecord>>(body);
        records.append(page.records);
        return historyPageOf(page);
    };
    co_await readHistoryPages(connection.serverURL, key, extraItems, since, readPage);
    co_return records;
}

QCoro::Task<QList<SonarrHistoryRecord>> SonarrService::historyRecords(qint64 seriesId,
                                                                      SonarrConnection connection)
{
    const QUrlQuery query {{u"seriesId"_s, QString::number(seriesId)}};
    const QByteArray body =
        co_await getData(u"/api/v3/history/series"_s, query, identificationTimeout, connection);
    co_return json::decode<QList<SonarrHistoryRecord>>(body);
}

std::optional<SonarrService::GrabbedEpisodeMatch>
SonarrService::firstGrabbedEpisode(const QList<SonarrHistoryRecord> &records,
                                   const QString &fileName)
{
    for (const SonarrHistoryRecord &record : records) {
        if (record.eventType != u"grabbed"_s || !record.episode
            || !releaseFileMatchesTitle(record.sourceTitle, fileName))
            continue;
        return GrabbedEpisodeMatch {record.episode->seasonNumber, record.episode->episodeNumber,
                                    record.episode->title, record.downloadId};
    }
    return std::nullopt;
}

QCoro::Task<std::optional<SonarrService::GrabbedEpisodeMatch>>
SonarrService::grabbedEpisode(QString fileName, qint64 seriesId, SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QUrlQuery query {{u"seriesId"_s, QString::number(seriesId)},
                           {u"includeEpisode"_s, u"true"_s}};
    const HttpResponse response =
        co_await get(u"/api/v3/history/series"_s, query, identificationTimeout, connection);
    // An older Sonarr has no history per series: its newest history serves instead.
    if (response.status == 404) {
        ensureAlive(self);
        co_return co_await grabbedRecord(fileName, seriesId, connection);
    }
    if (!response.isSuccess())
        co_return std::nullopt;
    co_return firstGrabbedEpisode(json::decode<QList<SonarrHistoryRecord>>(response.body),
                                  fileName);
}

QCoro::Task<std::optional<SonarrService::GrabbedEpisodeMatch>>
SonarrService::grabbedRecord(QString fileName, qint64 seriesId, SonarrConnection connection)
{
    const QList<SonarrHistoryRecord> newest = co_await history(std::nullopt, connection);
    QList<SonarrHistoryRecord> ofSeries;
    for (const SonarrHistoryRecord &record : newest) {
        if (record.seriesId == seriesId)
            ofSeries.append(record);
    }
    co_return firstGrabbedEpisode(ofSeries, fileName);
}

bool SonarrService::isRecentGrabRecord(const QJsonObject &record, qint64 episodeId,
                                       const QDateTime &cutoff)
{
    const QJsonValue recordEpisode = record.value(u"episodeId"_s);
    if (!recordEpisode.isDouble() || recordEpisode.toDouble() != double(episodeId))
        return false;
    if (record.value(u"eventType"_s) != QJsonValue(u"grabbed"_s))
        return false;
    const QJsonValue date = record.value(u"date"_s);
    const std::optional<QDateTime> when =
        date.isString() ? parseArrDate(date.toString()) : std::nullopt;
    return when && *when >= cutoff;
}

QCoro::Task<bool> SonarrService::wasEpisodeGrabbed(qint64 seriesId, qint64 episodeId,
                                                   QDateTime since, SonarrConnection connection)
{
    const QUrlQuery query {{u"seriesId"_s, QString::number(seriesId)}};
    const QByteArray body =
        co_await getData(u"/api/v3/history/series"_s, query, requestTimeout, connection);
    const QJsonValue answer = json::parse(body).raw();
    const QJsonArray items = answer.toArray();
    if (!answer.isArray() || !std::all_of(items.begin(), items.end(), [](const QJsonValue &item) {
            return item.isObject();
        }))
        throw IntegrationError(IntegrationError::Case::connectionFailed);
    const QDateTime cutoff = since.addSecs(-grabClockToleranceSeconds);
    co_return std::any_of(items.begin(), items.end(), [&](const QJsonValue &item) {
        return isRecentGrabRecord(item.toObject(), episodeId, cutoff);
    });
}

QCoro::Task<std::optional<SonarrParseResult>> SonarrService::parse(QString title,
                                                                   SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    HttpRequest read =
        request(connection.serverURL, u"/api/v3/parse"_s, key, identificationTimeout);
    // Every reserved character is encoded: Sonarr reads a bare "+" as a blank, and "&", "#" or
    // "%" would cut or garble the name.
    read.url.setQuery(u"title="_s + QString::fromLatin1(QUrl::toPercentEncoding(title)),
                      QUrl::StrictMode);
    const HttpResponse response = co_await platform::Http::send(std::move(read));
    if (!response.isSuccess())
        co_return std::nullopt;
    co_return SonarrParseResult::fromJson(json::parse(response.body).raw());
}

} // namespace kivora
