#include "tmdb/TMDBClient.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {

namespace {

const QString kProxy = u"/v1/renamer/tmdb/"_s;

TMDBClient::QueryItems pageItems(std::optional<qint64> page)
{
    if (!page)
        return {};
    return {{u"page"_s, QString::number(*page)}};
}

// The discovery query of films (`datePrefix` "primary_release_date") or series
// ("first_air_date"); only films take the certification.
TMDBClient::QueryItems discoverItems(const TMDBClient::DiscoverFilters &filters,
                                     const QString &datePrefix, bool isMovie, const QString &today)
{
    TMDBClient::QueryItems items {{u"sort_by"_s, datePrefix + u".desc"_s},
                                  {u"vote_count.gte"_s, u"50"_s},
                                  {datePrefix + u".lte"_s, today}};
    if (filters.region)
        items.append({u"region"_s, *filters.region});
    if (filters.withWatchProviders)
        items.append({u"with_watch_providers"_s, *filters.withWatchProviders});
    if (filters.withGenres && !filters.withGenres->isEmpty())
        items.append({u"with_genres"_s, *filters.withGenres});
    if (isMovie && filters.certification) {
        items.append({u"certification_country"_s, u"US"_s});
        items.append({u"certification.lte"_s, *filters.certification});
    }
    items.append(pageItems(filters.page));
    if (filters.withOriginalLanguage)
        items.append({u"with_original_language"_s, *filters.withOriginalLanguage});
    return items;
}

// Stable by English name, compared by code point after composing, without case folding.
template<class Entry>
void sortByEnglishName(QList<Entry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.englishName.normalized(QString::NormalizationForm_C).toUcs4()
            < b.englishName.normalized(QString::NormalizationForm_C).toUcs4();
    });
}

} // namespace

QCoro::Task<TMDBSearchResponse<TMDBTrendingResult>> TMDBClient::trending(QString kind,
                                                                         QString window)
{
    const QUrl url =
        makeURL(kProxy + u"trending/"_s + pathSegment(kind) + u'/' + pathSegment(window));
    co_return co_await request<TMDBSearchResponse<TMDBTrendingResult>>(url);
}

QCoro::Task<TMDBSearchResponse<TMDBMovie>> TMDBClient::discoverMovies(DiscoverFilters filters)
{
    const QString today = m_clock.now().toUTC().date().toString(Qt::ISODate);
    const QUrl url = makeURL(kProxy + u"discover/movie"_s,
                             discoverItems(filters, u"primary_release_date"_s, true, today));
    co_return co_await request<TMDBSearchResponse<TMDBMovie>>(url);
}

QCoro::Task<TMDBSearchResponse<TMDBTVSearchResult>> TMDBClient::discoverTV(DiscoverFilters filters)
{
    const QString today = m_clock.now().toUTC().date().toString(Qt::ISODate);
    const QUrl url = makeURL(kProxy + u"discover/tv"_s,
                             discoverItems(filters, u"first_air_date"_s, false, today));
    co_return co_await request<TMDBSearchResponse<TMDBTVSearchResult>>(url);
}

QCoro::Task<TMDBSearchResponse<TMDBMovie>>
TMDBClient::nowPlayingMovies(std::optional<QString> region)
{
    QueryItems items;
    if (region)
        items.append({u"region"_s, *region});
    co_return co_await request<TMDBSearchResponse<TMDBMovie>>(
        makeURL(kProxy + u"movie/now_playing"_s, items));
}

QCoro::Task<TMDBSearchResponse<TMDBTVSearchResult>> TMDBClient::onTheAirTV()
{
    co_return co_await request<TMDBSearchResponse<TMDBTVSearchResult>>(
        makeURL(kProxy + u"tv/on_the_air"_s));
}

QCoro::Task<TMDBSearchResponse<TMDBMovie>>
TMDBClient::movieRecommendations(qint64 id, std::optional<qint64> page)
{
    const QUrl url = makeURL(kProxy + u"movie/"_s + QString::number(id) + u"/recommendations"_s,
                             pageItems(page));
    co_return co_await request<TMDBSearchResponse<TMDBMovie>>(url);
}

QCoro::Task<TMDBSearchResponse<TMDBTVSearchResult>>
TMDBClient::tvRecommendations(qint64 id, std::optional<qint64> page)
{
    const QUrl url =
        makeURL(kProxy + u"tv/"_s + QString::number(id) + u"/recommendations"_s, pageItems(page));
    co_return co_await request<TMDBSearchResponse<TMDBTVSearchResult>>(url);
}

QCoro::Task<TMDBCollectionDetails> TMDBClient::collection(qint64 id)
{
    const QUrl url =
        makeURL(kProxy + u"collection/"_s + QString::number(id), {{u"language"_s, u"en-US"_s}});
    co_return co_await request<TMDBCollectionDetails>(url);
}

QCoro::Task<PersonCombinedCredits> TMDBClient::personCombinedCredits(qint64 id)
{
    const QUrl url = makeURL(kProxy + u"person/"_s + QString::number(id) + u"/combined_credits"_s,
                             {{u"language"_s, u"en-US"_s}});
    co_return co_await request<PersonCombinedCredits>(url);
}

QCoro::Task<PersonDetails> TMDBClient::personDetails(qint64 id)
{
    const QUrl url =
        makeURL(kProxy + u"person/"_s + QString::number(id),
                {{u"language"_s, u"en-US"_s}, {u"append_to_response"_s, u"external_ids"_s}});
    co_return co_await request<PersonDetails>(url);
}

QCoro::Task<TMDBSearchResponse<Review>> TMDBClient::movieReviews(qint64 id,
                                                                 std::optional<qint64> page)
{
    const QUrl url = makeURL(kProxy + u"movie/"_s + QString::number(id) + u"/reviews"_s,
                             QueryItems {{u"language"_s, u"en-US"_s}} + pageItems(page));
    co_return co_await request<TMDBSearchResponse<Review>>(url);
}

QCoro::Task<TMDBSearchResponse<Review>> TMDBClient::tvReviews(qint64 id, std::optional<qint64> page)
{
    const QUrl url = makeURL(kProxy + u"tv/"_s + QString::number(id) + u"/reviews"_s,
                             QueryItems {{u"language"_s, u"en-US"_s}} + pageItems(page));
    co_return co_await request<TMDBSearchResponse<Review>>(url);
}

QCoro::Task<FindByExternalIdResponse> TMDBClient::find(QString externalID, QString source)
{
    const QUrl url =
        makeURL(kProxy + u"find/"_s + pathSegment(externalID), {{u"external_source"_s, source}});
    co_return co_await request<FindByExternalIdResponse>(url);
}

QCoro::Task<ImagesResponse> TMDBClient::images(qint64 id, bool isMovie,
                                               QString includeImageLanguage)
{
    const QUrl url =
        makeURL(kProxy + (isMovie ? u"movie/"_s : u"tv/"_s) + QString::number(id) + u"/images"_s,
                {{u"include_image_language"_s, includeImageLanguage}});
    co_return co_await request<ImagesResponse>(url);
}

QCoro::Task<ExternalRatings> TMDBClient::externalRatings(QString imdbID)
{
    co_return co_await request<ExternalRatings>(makeURL(u"/v1/ratings/"_s + pathSegment(imdbID)));
}

QCoro::Task<QList<TMDBLanguage>> TMDBClient::configurationLanguages()
{
    QList<TMDBLanguage> languages =
        co_await request<QList<TMDBLanguage>>(makeURL(kProxy + u"configuration/languages"_s));
    sortByEnglishName(languages);
    co_return languages;
}

QCoro::Task<QList<TMDBCountry>> TMDBClient::configurationCountries()
{
    QList<TMDBCountry> countries =
        co_await request<QList<TMDBCountry>>(makeURL(kProxy + u"configuration/countries"_s));
    sortByEnglishName(countries);
    co_return countries;
}

} // namespace kivora::TMDB
