#include "core/text/TitleText.h"
#include "core/text/VisibleText.h"
#include "tmdb/TMDBClient.h"

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {

namespace {

const QString kProxy = u"/v1/renamer/tmdb/"_s;
const QString kMovieAppend = u"release_dates,keywords,videos,credits"_s;
const QString kSeriesAppend = u"episode_groups,videos,credits,external_ids"_s;

std::pair<QString, QString> languageItem(const QString &language)
{
    return {u"language"_s, language};
}

std::pair<QString, QString> queryItem(const QString &query)
{
    return {u"query"_s, text::normalizedPunctuation(query)};
}

// The first four characters of a date; an empty date gives an empty year, a missing one none.
std::optional<QString> yearOf(const std::optional<QString> &date)
{
    if (!date)
        return std::nullopt;
    return text::graphemePrefix(*date, 4);
}

TMDBSearchResult makeRow(qint64 id, const QString &title, const std::optional<QString> &date,
                         const std::optional<QString> &posterPath,
                         const std::optional<QString> &overview, std::optional<qint64> voteCount,
                         TMDBMediaKind kind, const std::optional<QString> &originalLanguage)
{
    TMDBSearchResult row;
    row.id = id;
    row.title = title;
    row.year = yearOf(date);
    row.posterPath = posterPath;
    row.overview = overview;
    row.voteCount = voteCount.value_or(0);
    row.kind = kind;
    row.originalLanguage = originalLanguage;
    row.releaseDate = date;
    return row;
}

std::optional<QString> nonEmptyTrimmed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed =
        text::trimmedWhere(*text, [](QChar c) { return c == u' ' || c == u'\t'; });
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

QList<TMDBSearchResult> TMDBClient::movieRows(const QList<TMDBMovie> &movies)
{
    QList<TMDBSearchResult> rows;
    rows.reserve(movies.size());
    for (const TMDBMovie &m : movies)
        rows.append(makeRow(m.id, m.title, m.releaseDate, m.posterPath, m.overview, m.voteCount,
                            TMDBMediaKind::movie, m.originalLanguage));
    return rows;
}

QList<TMDBSearchResult> TMDBClient::seriesRows(const QList<TMDBTVSearchResult> &series)
{
    QList<TMDBSearchResult> rows;
    rows.reserve(series.size());
    for (const TMDBTVSearchResult &s : series)
        rows.append(makeRow(s.id, s.name, s.firstAirDate, s.posterPath, s.overview, s.voteCount,
                            TMDBMediaKind::series, s.originalLanguage));
    return rows;
}

QList<TMDBSearchResult> TMDBClient::multiRows(const QList<TMDBMultiSearchResult> &results)
{
    QList<TMDBSearchResult> rows;
    for (const TMDBMultiSearchResult &r : results) {
        if (r.mediaType == u"movie"_s && r.title)
            rows.append(makeRow(r.id, *r.title, r.releaseDate, r.posterPath, r.overview,
                                r.voteCount, TMDBMediaKind::movie, r.originalLanguage));
        else if (r.mediaType == u"tv"_s && r.name)
            rows.append(makeRow(r.id, *r.name, r.firstAirDate, r.posterPath, r.overview,
                                r.voteCount, TMDBMediaKind::series, r.originalLanguage));
    }
    return rows;
}

std::optional<QString> TMDBClient::usContentRating(const TMDBContentRatings &ratings)
{
    if (!ratings.results)
        return std::nullopt;
    for (const TMDBContentRatings::Entry &entry : *ratings.results) {
        if (entry.iso31661 == u"US"_s)
            return nonEmptyTrimmed(entry.rating);
    }
    return std::nullopt;
}

std::optional<QString>
TMDBClient::usCertification(const TMDBMovieDetails::ReleaseDatesContainer &dates)
{
    if (!dates.results)
        return std::nullopt;
    for (const TMDBMovieDetails::ReleaseDateResult &result : *dates.results) {
        if (result.iso31661 != u"US"_s)
            continue;
        if (!result.releaseDates)
            return std::nullopt;
        for (const TMDBMovieDetails::ReleaseDateInfo &info : *result.releaseDates) {
            if (std::optional<QString> found = nonEmptyTrimmed(info.certification))
                return found;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QCoro::Task<QList<TMDBSearchResult>> TMDBClient::searchMovies(QString query,
                                                              std::optional<QString> year)
{
    QueryItems items {queryItem(query)};
    if (year && !year->isEmpty())
        items.append({u"year"_s, *year});
    const QUrl url = makeURL(kProxy + u"search/movie"_s, items);
    const TMDBSearchResponse<TMDBMovie> page = co_await request<TMDBSearchResponse<TMDBMovie>>(url);
    co_return movieRows(page.results.value_or(QList<TMDBMovie> {}));
}

QCoro::Task<QList<TMDBSearchResult>> TMDBClient::searchTV(QString query,
                                                          std::optional<QString> year)
{
    QueryItems items {queryItem(query)};
    if (year && !year->isEmpty())
        items.append({u"first_air_date_year"_s, *year});
    const QUrl url = makeURL(kProxy + u"search/tv"_s, items);
    const TMDBSearchResponse<TMDBTVSearchResult> page =
        co_await request<TMDBSearchResponse<TMDBTVSearchResult>>(url);
    co_return seriesRows(page.results.value_or(QList<TMDBTVSearchResult> {}));
}

QCoro::Task<QList<TMDBSearchResult>> TMDBClient::searchMulti(QString query)
{
    const QUrl url = makeURL(kProxy + u"search/multi"_s, {queryItem(query)});
    const TMDBSearchResponse<TMDBMultiSearchResult> page =
        co_await request<TMDBSearchResponse<TMDBMultiSearchResult>>(url);
    co_return multiRows(page.results.value_or(QList<TMDBMultiSearchResult> {}));
}

QCoro::Task<QList<TMDBPersonResult>> TMDBClient::searchPeople(QString query)
{
    const QUrl url = makeURL(kProxy + u"search/person"_s, {queryItem(query)});
    const TMDBSearchResponse<TMDBPersonResult> page =
        co_await request<TMDBSearchResponse<TMDBPersonResult>>(url);
    co_return page.results.value_or(QList<TMDBPersonResult> {});
}

QCoro::Task<QList<TMDBKeyword>> TMDBClient::searchKeywords(QString query)
{
    const QUrl url = makeURL(kProxy + u"search/keyword"_s, {queryItem(query)});
    const TMDBSearchResponse<TMDBKeyword> page =
        co_await request<TMDBSearchResponse<TMDBKeyword>>(url);
    co_return page.results.value_or(QList<TMDBKeyword> {});
}

QCoro::Task<QList<TMDBCompany>> TMDBClient::searchCompanies(QString query)
{
    const QUrl url = makeURL(kProxy + u"search/company"_s, {queryItem(query)});
    const TMDBSearchResponse<TMDBCompany> page =
        co_await request<TMDBSearchResponse<TMDBCompany>>(url);
    co_return page.results.value_or(QList<TMDBCompany> {});
}

QCoro::Task<TMDBGenreList> TMDBClient::movieGenres()
{
    co_return co_await request<TMDBGenreList>(makeURL(kProxy + u"genre/movie/list"_s));
}

QCoro::Task<TMDBGenreList> TMDBClient::genres(QString kind)
{
    const QUrl url =
        makeURL(kProxy + u"genre/"_s + pathSegment(kind) + u"/list"_s, {languageItem(u"en-US"_s)});
    co_return co_await request<TMDBGenreList>(url);
}

QCoro::Task<QList<TMDBWatchProvider>> TMDBClient::watchProviders(QString kind, QString region)
{
    const QString upperRegion = region.toUpper();
    const QUrl url = makeURL(kProxy + u"watch/providers/"_s + pathSegment(kind),
                             {{u"watch_region"_s, upperRegion}, languageItem(u"en-US"_s)});
    TMDBWatchProviderList list = co_await request<TMDBWatchProviderList>(url);
    const auto rank = [&upperRegion](const TMDBWatchProvider &provider) {
        if (provider.displayPriorities && provider.displayPriorities->contains(upperRegion))
            return provider.displayPriorities->value(upperRegion);
        return provider.displayPriority.value_or(std::numeric_limits<qint64>::max());
    };
    std::stable_sort(list.results.begin(), list.results.end(),
                     [&rank](const TMDBWatchProvider &a, const TMDBWatchProvider &b) {
                         return rank(a) < rank(b);
                     });
    co_return list.results;
}

QCoro::Task<QMap<QString, QList<TMDBCertification>>> TMDBClient::certifications(QString kind)
{
    const QUrl url = makeURL(kProxy + u"certification/"_s + pathSegment(kind) + u"/list"_s);
    TMDBCertificationList list = co_await request<TMDBCertificationList>(url);
    for (QList<TMDBCertification> &country : list.certifications)
        std::stable_sort(country.begin(), country.end(),
                         [](const TMDBCertification &a, const TMDBCertification &b) {
                             return a.order < b.order;
                         });
    co_return list.certifications;
}

QCoro::Task<TMDBMovieDetails> TMDBClient::movieDetails(qint64 id, bool includeRatings)
{
    QueryItems items {languageItem(u"en-US"_s), {u"append_to_response"_s, kMovieAppend}};
    if (includeRatings)
        items.append({u"kivo_ratings"_s, u"1"_s});
    const QUrl url = makeURL(kProxy + u"movie/"_s + QString::number(id), items);
    co_return co_await request<TMDBMovieDetails>(url);
}

QCoro::Task<TMDBMovieDetails> TMDBClient::movieDetailsWithRatings(qint64 id)
{
    co_return co_await movieDetails(id, true);
}

QCoro::Task<TMDBTVDetails> TMDBClient::tvDetails(qint64 id, QString language, bool includeRatings)
{
    QueryItems items {languageItem(language), {u"append_to_response"_s, kSeriesAppend}};
    if (includeRatings)
        items.append({u"kivo_ratings"_s, u"1"_s});
    const QUrl url = makeURL(kProxy + u"tv/"_s + QString::number(id), items);
    co_return co_await request<TMDBTVDetails>(url);
}

QCoro::Task<TMDBTVDetails> TMDBClient::tvDetailsWithRatings(qint64 id, QString language)
{
    co_return co_await tvDetails(id, std::move(language), true);
}

QCoro::Task<TMDBAlternativeTitles> TMDBClient::alternativeTitles(qint64 tvID)
{
    const QUrl url = makeURL(kProxy + u"tv/"_s + QString::number(tvID) + u"/alternative_titles"_s);
    co_return co_await request<TMDBAlternativeTitles>(url);
}

QCoro::Task<TMDBExternalIds> TMDBClient::externalIDs(qint64 tvID)
{
    const QUrl url = makeURL(kProxy + u"tv/"_s + QString::number(tvID) + u"/external_ids"_s);
    co_return co_await request<TMDBExternalIds>(url);
}

QCoro::Task<TMDBSeasonDetails> TMDBClient::seasonDetails(qint64 tvID, qint64 season,
                                                         QString language)
{
    const QUrl url =
        makeURL(kProxy + u"tv/"_s + QString::number(tvID) + u"/season/"_s + QString::number(season),
                {languageItem(language)});
    co_return co_await request<TMDBSeasonDetails>(url);
}

QCoro::Task<TMDBEpisode> TMDBClient::episodeDetails(qint64 tvID, qint64 season, qint64 episode,
                                                    QString language)
{
    const QUrl url =
        makeURL(kProxy + u"tv/"_s + QString::number(tvID) + u"/season/"_s + QString::number(season)
                    + u"/episode/"_s + QString::number(episode),
                {languageItem(language)});
    co_return co_await request<TMDBEpisode>(url);
}

QCoro::Task<TMDBEpisodeGroupList> TMDBClient::episodeGroups(qint64 tvID, QString language)
{
    const QUrl url = makeURL(kProxy + u"tv/"_s + QString::number(tvID) + u"/episode_groups"_s,
                             {languageItem(language)});
    co_return co_await request<TMDBEpisodeGroupList>(url);
}

QCoro::Task<TMDBEpisodeGroupDetails> TMDBClient::episodeGroupDetails(QString groupID,
                                                                     QString language)
{
    const QUrl url =
        makeURL(kProxy + u"tv/episode_group/"_s + pathSegment(groupID), {languageItem(language)});
    co_return co_await request<TMDBEpisodeGroupDetails>(url);
}

QCoro::Task<std::optional<QString>> TMDBClient::contentRating(qint64 id, bool isTV)
{
    if (isTV) {
        const QUrl url = makeURL(kProxy + u"tv/"_s + QString::number(id) + u"/content_ratings"_s);
        const TMDBContentRatings ratings = co_await request<TMDBContentRatings>(url);
        co_return usContentRating(ratings);
    }
    const QUrl url = makeURL(kProxy + u"movie/"_s + QString::number(id) + u"/release_dates"_s);
    const TMDBMovieDetails::ReleaseDatesContainer dates =
        co_await request<TMDBMovieDetails::ReleaseDatesContainer>(url);
    co_return usCertification(dates);
}

} // namespace kivora::TMDB
