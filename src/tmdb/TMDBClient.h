#pragma once

#include "core/models/ArrApiModels.h"
#include "core/models/ExternalRatings.h"
#include "core/models/TMDBCoding.h"
#include "core/models/TMDBDetails.h"
#include "core/models/TMDBError.h"
#include "core/models/TMDBPeopleModels.h"
#include "core/models/TMDBReferenceModels.h"
#include "core/models/TMDBSearchModels.h"
#include "core/models/TMDBSearchResult.h"
#include "core/models/TMDBSeasonModels.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/Random.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace kivora {
class BearerTokenSource;
class ServerRetry;
} // namespace kivora

namespace kivora::TMDB {

// The one way the program reaches the TMDB film and television database: every call goes to the
// backend's TMDB proxy (paths under "/v1/renamer/tmdb/" on the backend's address), which holds the
// TMDB key. The client keeps a short-lived cache of detail answers and stops all its traffic for
// five minutes when the proxy says the household is barred.
//
// Lives on the main thread; each instance has its own cache and its own ban. Every collaborator
// must outlive it.
class TMDBClient : public QObject
{
    Q_OBJECT

public:
    using QueryItems = QList<std::pair<QString, QString>>;

    static constexpr std::chrono::seconds cacheLifetime {300};
    static constexpr qsizetype cacheLimit = 300;
    static constexpr std::chrono::seconds banLength {300};
    static constexpr int maxSends = 3;
    // A "Retry-After" (or a back-off) longer than this ends the call instead of holding it up.
    static constexpr double longestRetryWaitSeconds = 10;

    // Only the scheme, host and port of `baseURL` are used. `tokens` gives the bearer token of
    // each request; `retry` renews a token the backend refused.
    TMDBClient(QUrl baseURL, QString appVersion, BearerTokenSource &tokens, ServerRetry &retry,
               platform::Clock &clock = platform::Clock::system(),
               platform::Random &random = platform::Random::shared(), QObject *parent = nullptr);

    // The backend's configured address, the application's version ("1.0" when it has none), the
    // shared token manager and request runner, the system clock.
    static std::unique_ptr<TMDBClient> makeDefault(QObject *parent = nullptr);

    // The base address with its path replaced by `path` (absolute, already encoded) and, when
    // there are any, the query items in order. Throws TMDBError::urlConstructionFailed.
    QUrl makeURL(const QString &path, const QueryItems &queryItems = {}) const;
    // An outside value (an id, a kind, a time window) as one encoded path segment. Throws
    // TMDBError::urlConstructionFailed for "", "." and "..", which would not stay one segment.
    static QString pathSegment(const QString &value);

    // The GET for `url`: the current bearer token when there is one, the JSON accept header, the
    // program's user agent and a new trace id. Never fails.
    QCoro::Task<platform::HttpRequest> authorizedRequest(QUrl url);

    // The "detail" text of a JSON error body, when it has one.
    static std::optional<QString> errorDetail(const QByteArray &body);
    // Exactly {"detail": "Forbidden"}: the proxy's answer when the household is barred.
    static bool isServerBan(const QByteArray &body);
    // Detail answers (a film, a series, a season, a series' external ids or alternative titles)
    // may be cached; searches and lists never are.
    static bool isCacheablePath(const QString &path);

    // A body stored for `url` less than cacheLifetime ago; an older one is dropped.
    std::optional<QByteArray> cachedBody(const QUrl &url);
    // Keeps `body` for `url` when its path is cacheable. Past cacheLimit entries, the oldest
    // quarter goes.
    void storeBody(const QByteArray &body, const QUrl &url);
    qsizetype cachedBodyCount() const { return m_cache.size(); }

    // GETs `url` and decodes the answer as T. Throws TMDBError (requestFailed, decodingFailed),
    // or platform::HttpError when the transfer failed on every send or the call was cancelled.
    template<class T>
    QCoro::Task<T> request(QUrl url, platform::CancellationToken cancellation = {})
    {
        std::optional<T> value;
        const std::function<void(const QByteArray &)> decode = [&value](const QByteArray &body) {
            value.emplace(decodeAnswer<T>(body));
        };
        co_await fetch(std::move(url), decode, std::move(cancellation));
        co_return T(std::move(*value));
    }

    // Searches. The query is sent with typographic punctuation folded to plain, otherwise as
    // given; a year goes along only when it is not empty.
    QCoro::Task<QList<TMDBSearchResult>> searchMovies(QString query, std::optional<QString> year);
    QCoro::Task<QList<TMDBSearchResult>> searchTV(QString query, std::optional<QString> year);
    // Films and series only; people and rows without a title or name are left out.
    QCoro::Task<QList<TMDBSearchResult>> searchMulti(QString query);
    QCoro::Task<QList<TMDBPersonResult>> searchPeople(QString query);
    QCoro::Task<QList<TMDBKeyword>> searchKeywords(QString query);
    QCoro::Task<QList<TMDBCompany>> searchCompanies(QString query);

    QCoro::Task<TMDBGenreList> movieGenres();
    // `kind` is "movie", "tv" or "all".
    QCoro::Task<TMDBGenreList> genres(QString kind);
    // Ordered for `region`: its own rank, else the overall rank, else last; ties keep the answer's
    // order.
    QCoro::Task<QList<TMDBWatchProvider>> watchProviders(QString kind, QString region);
    // Each country's list in ascending order.
    QCoro::Task<QMap<QString, QList<TMDBCertification>>> certifications(QString kind);

    QCoro::Task<TMDBMovieDetails> movieDetails(qint64 id, bool includeRatings = false);
    QCoro::Task<TMDBMovieDetails> movieDetailsWithRatings(qint64 id);
    QCoro::Task<TMDBTVDetails> tvDetails(qint64 id, QString language, bool includeRatings = false);
    QCoro::Task<TMDBTVDetails> tvDetailsWithRatings(qint64 id, QString language);
    QCoro::Task<TMDBAlternativeTitles> alternativeTitles(qint64 tvID);
    QCoro::Task<TMDBExternalIds> externalIDs(qint64 tvID);
    QCoro::Task<TMDBSeasonDetails> seasonDetails(qint64 tvID, qint64 season, QString language);
    QCoro::Task<TMDBEpisode> episodeDetails(qint64 tvID, qint64 season, qint64 episode,
                                            QString language);
    QCoro::Task<TMDBEpisodeGroupList> episodeGroups(qint64 tvID, QString language);
    QCoro::Task<TMDBEpisodeGroupDetails> episodeGroupDetails(QString groupID, QString language);
    // The United States age rating only, trimmed of spaces and tabs; nothing when there is none.
    QCoro::Task<std::optional<QString>> contentRating(qint64 id, bool isTV);

    // Discovery lists: released (or first aired) by today's UTC date, at least 50 votes, newest
    // first. Empty texts are sent as given, except an empty genre list; the series query takes
    // no certification.
    struct DiscoverFilters
    {
        std::optional<QString> region;
        std::optional<QString> withWatchProviders;
        std::optional<QString> withGenres;
        std::optional<QString> certification;
        std::optional<qint64> page;
        std::optional<QString> withOriginalLanguage;
    };

    QCoro::Task<TMDBSearchResponse<TMDBTrendingResult>> trending(QString kind, QString window);
    QCoro::Task<TMDBSearchResponse<TMDBMovie>> discoverMovies(DiscoverFilters filters = {});
    QCoro::Task<TMDBSearchResponse<TMDBTVSearchResult>> discoverTV(DiscoverFilters filters = {});
    QCoro::Task<TMDBSearchResponse<TMDBMovie>> nowPlayingMovies(std::optional<QString> region);
    QCoro::Task<TMDBSearchResponse<TMDBTVSearchResult>> onTheAirTV();
    QCoro::Task<TMDBSearchResponse<TMDBMovie>> movieRecommendations(qint64 id,
                                                                    std::optional<qint64> page);
    QCoro::Task<TMDBSearchResponse<TMDBTVSearchResult>>
    tvRecommendations(qint64 id, std::optional<qint64> page);
    QCoro::Task<TMDBCollectionDetails> collection(qint64 id);
    QCoro::Task<PersonCombinedCredits> personCombinedCredits(qint64 id);
    QCoro::Task<PersonDetails> personDetails(qint64 id);
    QCoro::Task<TMDBSearchResponse<Review>> movieReviews(qint64 id, std::optional<qint64> page);
    QCoro::Task<TMDBSearchResponse<Review>> tvReviews(qint64 id, std::optional<qint64> page);
    // `source` is TMDB's name of the id's kind ("imdb_id", "tvdb_id").
    QCoro::Task<FindByExternalIdResponse> find(QString externalID, QString source);
    QCoro::Task<ImagesResponse> images(qint64 id, bool isMovie, QString includeImageLanguage);
    // The backend's own scores for an IMDb id, outside the TMDB proxy.
    QCoro::Task<ExternalRatings> externalRatings(QString imdbID);
    // Both ordered by English name, compared as written; equal names keep the answer's order.
    QCoro::Task<QList<TMDBLanguage>> configurationLanguages();
    QCoro::Task<QList<TMDBCountry>> configurationCountries();

    // The US age rating out of a series' content ratings or a film's release dates.
    static std::optional<QString> usContentRating(const TMDBContentRatings &ratings);
    static std::optional<QString>
    usCertification(const TMDBMovieDetails::ReleaseDatesContainer &dates);
    static QList<TMDBSearchResult> movieRows(const QList<TMDBMovie> &movies);
    static QList<TMDBSearchResult> seriesRows(const QList<TMDBTVSearchResult> &series);
    static QList<TMDBSearchResult> multiRows(const QList<TMDBMultiSearchResult> &rows);

    // The id and display name of one TMDB entity: `kind` is its path segment ("keyword",
    // "company", ...). Errors of the URL and the request reach the caller unchanged.
    QCoro::Task<TMDBNamedEntity> namedEntity(QString kind, qint64 id);

    // The title logo to show: raster logos only (an SVG file cannot be drawn everywhere), English
    // ones when there are any, the highest rated (a missing rating counts 0, the earlier logo
    // wins a tie). Nothing when only SVG logos are left.
    static std::optional<Image> preferredLogo(const QList<Image> &logos);

private:
    struct CachedBody
    {
        QByteArray data;
        std::chrono::nanoseconds storedAt {0};
        quint64 order = 0; // tells apart bodies stored at the same instant
    };

    // The routine behind request<T>(): `decode` reads a body and throws json::DecodingError when
    // it is not a T. Returns once `decode` accepted a body.
    QCoro::Task<> fetch(QUrl url, std::function<void(const QByteArray &)> decode,
                        platform::CancellationToken cancellation);

    QUrl m_baseURL;
    QString m_appVersion;
    BearerTokenSource &m_tokens;
    ServerRetry &m_retry;
    platform::Clock &m_clock;
    platform::Random &m_random;

    // Both on the monotonic clock, so a wall clock set back cannot stretch a ban or keep a body.
    std::optional<std::chrono::nanoseconds> m_banUntil;
    QHash<QString, CachedBody> m_cache;
    quint64 m_nextOrder = 0;
};

} // namespace kivora::TMDB
