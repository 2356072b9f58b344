#include "arr/SonarrService.h"

#include "arr/SonarrTitles.h"
#include "core/AppLogger.h"
#include "core/Json.h"
#include "core/models/IntegrationError.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Http.h"

#include <QUrl>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

std::optional<QString> folderPath(const QUrl &folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    return folder.isLocalFile() ? folder.toLocalFile() : folder.path();
}

} // namespace

void SonarrService::ensureAlive(const QPointer<SonarrService> &self)
{
    if (!self)
        throw platform::HttpError::cancelled();
}

SonarrService::SonarrService(platform::SecretStore &secrets, ApiKeyCache &keys,
                             platform::Clock &clock, QObject *parent)
    : ArrServiceBase(sonarrKeyService, u"Sonarr"_s, secrets, keys, parent)
    , m_clock(clock)
    , m_addSettings([] {
        const KivoSettingsStore &settings = KivoSettingsStore::shared();
        AddSettings read;
        read.seriesFolder = folderPath(settings.seriesTargetURL());
        read.animeFolder = folderPath(settings.animeTargetURL());
        read.seriesInTitleFolders =
            settings.autoMoveSeries() && settings.createSeriesSubfolderForTV();
        read.animeInTitleFolders =
            settings.autoMoveAnime() && settings.createSeriesSubfolderForAnime();
        read.seriesSeasonFolders = settings.createSeasonSubfolderForTV();
        read.animeSeasonFolders = settings.createSeasonSubfolderForAnime();
        return read;
    })
{ }

QCoro::Task<HttpResponse> SonarrService::get(QString path, QUrlQuery query,
                                             std::chrono::milliseconds timeout,
                                             SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    HttpRequest read = request(connection.serverURL, path, key, timeout);
    if (!query.isEmpty())
        read.url.setQuery(query);
    co_return co_await platform::Http::send(std::move(read));
}

QCoro::Task<QByteArray> SonarrService::getData(QString path, QUrlQuery query,
                                               std::chrono::milliseconds timeout,
                                               SonarrConnection connection)
{
    const HttpResponse response = co_await get(path, query, timeout, connection);
    if (!response.isSuccess())
        throw IntegrationError(IntegrationError::Case::connectionFailed);
    co_return response.body;
}

QCoro::Task<QList<SonarrSeries>> SonarrService::allSeries(SonarrConnection connection)
{
    const QByteArray body =
        co_await getData(u"/api/v3/series"_s, QUrlQuery(), requestTimeout, connection);
    co_return json::decode<QList<SonarrSeries>>(body);
}

QCoro::Task<SonarrSeries> SonarrService::series(qint64 id, SonarrConnection connection)
{
    const QByteArray body = co_await getData(u"/api/v3/series/"_s + QString::number(id),
                                             QUrlQuery(), requestTimeout, connection);
    co_return json::decode<SonarrSeries>(body);
}

QCoro::Task<std::optional<SonarrSeriesStatus>>
SonarrService::seriesStatus(qint64 tvdbId, SonarrConnection connection)
{
    const QUrlQuery query {{u"tvdbId"_s, QString::number(tvdbId)}};
    const QByteArray body =
        co_await getData(u"/api/v3/series"_s, query, requestTimeout, connection);
    for (const SonarrSeries &candidate : json::decode<QList<SonarrSeries>>(body)) {
        if (candidate.tvdbId == tvdbId)
            co_return SonarrSeriesStatus::from(candidate, tvdbId);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> SonarrService::seriesId(qint64 tmdbId,
                                                           SonarrConnection connection)
{
    const QList<SonarrSeries> library = co_await allSeries(connection);
    for (const SonarrSeries &candidate : library) {
        if (candidate.tmdbId == tmdbId)
            co_return candidate.id;
    }
    co_return std::nullopt;
}

QCoro::Task<SonarrService::Presence> SonarrService::seriesPresence(qint64 id,
                                                                   SonarrConnection connection)
{
    const HttpResponse response = co_await get(u"/api/v3/series/"_s + QString::number(id),
                                               QUrlQuery(), requestTimeout, connection);
    if (response.isSuccess())
        co_return Presence::present;
    co_return response.status == 404 ? Presence::gone : Presence::unknown;
}

QCoro::Task<QList<SonarrFullEpisode>> SonarrService::episodes(qint64 seriesId,
                                                              SonarrConnection connection)
{
    const QUrlQuery query {{u"seriesId"_s, QString::number(seriesId)}};
    const QByteArray body =
        co_await getData(u"/api/v3/episode"_s, query, requestTimeout, connection);
    co_return json::decode<QList<SonarrFullEpisode>>(body);
}

QCoro::Task<SonarrFullEpisode> SonarrService::episode(qint64 id, SonarrConnection connection)
{
    const QByteArray body = co_await getData(u"/api/v3/episode/"_s + QString::number(id),
                                             QUrlQuery(), requestTimeout, connection);
    co_return json::decode<SonarrFullEpisode>(body);
}

QCoro::Task<std::optional<QList<LanguageProfile>>>
SonarrService::languageProfiles(SonarrConnection connection)
{
    const HttpResponse response =
        co_await get(u"/api/v3/languageprofile"_s, QUrlQuery(), requestTimeout, connection);
    // Sonarr 4 has no language profiles and answers 404: nothing worth a line.
    if (response.status == 404)
        co_return std::nullopt;
    if (!response.isSuccess()) {
        AppLogger::shared().warning(u"Sonarr language profiles fetch returned HTTP "_s
                                    + QString::number(response.status));
        co_return std::nullopt;
    }
    try {
        co_return json::decode<QList<LanguageProfile>>(response.body);
    } catch (const json::DecodingError &) {
        co_return std::nullopt;
    }
}

HttpRequest SonarrService::lookupRequest(const QString &serverURL, const QString &apiKey,
                                         const QString &term) const
{
    HttpRequest lookup = request(serverURL, u"/api/v3/series/lookup"_s, apiKey, requestTimeout);
    QUrlQuery query;
    query.addQueryItem(u"term"_s, term);
    lookup.url.setQuery(query);
    return lookup;
}

QCoro::Task<std::optional<SonarrSeriesLookup>>
SonarrService::lookupSeries(qint64 tmdbId, SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    HttpRequest lookup =
        lookupRequest(connection.serverURL, key, u"tmdb:"_s + QString::number(tmdbId));
    const HttpResponse response = co_await platform::Http::send(std::move(lookup));
    if (!response.isSuccess())
        co_return std::nullopt;
    const QList<SonarrSeriesLookup> found = json::decode<QList<SonarrSeriesLookup>>(response.body);
    if (found.isEmpty())
        co_return std::nullopt;
    co_return found.first();
}

QCoro::Task<std::optional<SonarrSeriesLookup>>
SonarrService::tmdbFallbackLookup(qint64 tmdbId, QString serverURL, QString apiKey,
                                  QString expectedTitle)
{
    HttpRequest lookup;
    try {
        lookup = lookupRequest(serverURL, apiKey, u"tmdb:"_s + QString::number(tmdbId));
    } catch (const IntegrationError &) {
        co_return std::nullopt;
    }
    const HttpResponse response = co_await platform::Http::send(std::move(lookup));
    if (!response.isSuccess()) {
        AppLogger::shared().debug(u"TMDB fallback lookup failed: HTTP "_s
                                  + QString::number(response.status));
        co_return std::nullopt;
    }
    const QList<SonarrSeriesLookup> found = json::decode<QList<SonarrSeriesLookup>>(response.body);
    if (found.isEmpty()) {
        AppLogger::shared().debug(u"TMDB fallback lookup returned no results for tmdb:"_s
                                  + QString::number(tmdbId));
        co_return std::nullopt;
    }
    for (const SonarrSeriesLookup &candidate : found) {
        if (sonarrtitles::lookupMatches(expectedTitle, tmdbId, candidate))
            co_return candidate;
        AppLogger::shared().debug(
            u"TMDB fallback candidate '%1' also doesn't match expected '%2'"_s.arg(candidate.title,
                                                                                   expectedTitle));
    }
    co_return std::nullopt;
}

QCoro::Task<SonarrSeriesLookup>
SonarrService::verifiedTvdbLookup(QString key, qint64 tvdbId, qint64 tmdbId,
                                  std::optional<QString> expectedTitle, SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    HttpRequest lookup =
        lookupRequest(connection.serverURL, key, u"tvdb:"_s + QString::number(tvdbId));
    const HttpResponse response = co_await platform::Http::send(std::move(lookup));
    if (!response.isSuccess())
        throw IntegrationError(IntegrationError::Case::connectionFailed);
    const QList<SonarrSeriesLookup> found = json::decode<QList<SonarrSeriesLookup>>(response.body);
    if (found.isEmpty())
        throw IntegrationError::unknown(u"Series not found in Sonarr lookup"_s);
    const SonarrSeriesLookup &first = found.first();
    if (!expectedTitle)
        co_return first;
    if (sonarrtitles::lookupMatches(*expectedTitle, tmdbId, first)) {
        AppLogger::shared().debug(u"Sonarr title verified: '%1' matches expected '%2'"_s.arg(
            first.title, *expectedTitle));
        co_return first;
    }
    ensureAlive(self);
    // The TVDb id comes from a mapping outside Sonarr and can be wrong; adding the show it
    // names would put the wrong series into the library.
    AppLogger::shared().warning(
        u"Sonarr TVDb title mismatch: expected '%1' but resolved '%2' (tmdb:%3, tvdb:%4). "
        "Attempting TMDB-based fallback lookup..."_s.arg(
            *expectedTitle, first.title, QString::number(tmdbId), QString::number(tvdbId)));
    const std::optional<SonarrSeriesLookup> fallback =
        co_await tmdbFallbackLookup(tmdbId, connection.serverURL, key, *expectedTitle);
    if (!fallback)
        throw IntegrationError::titleMismatch(*expectedTitle, first.title);
    AppLogger::shared().info(u"TMDB fallback succeeded: '%1' matches expected '%2' (tmdb:%3)"_s.arg(
        fallback->title, *expectedTitle, QString::number(tmdbId)));
    co_return *fallback;
}

} // namespace kivora
