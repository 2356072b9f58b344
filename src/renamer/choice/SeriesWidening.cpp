#include "renamer/choice/SeriesWidening.h"

#include "core/AppLogger.h"
#include "core/text/TitleText.h"

#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Titles shorter than this have no shorter base title worth a search.
constexpr qsizetype baseSeriesMinimumWords = 3;
constexpr qsizetype baseSeriesMostWordsDropped = 3;
// From the tenth episode on a special is a series' own, never a film.
constexpr qint64 filmSwitchEpisodeLimit = 10;

QStringList wordsOf(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// Lower-cased, accents ignored, split at spaces, each word once.
QSet<QString> foldedWordSet(const QString &text)
{
    const QString folded =
        text::withoutNonSpacingMarks(text.toLower()).normalized(QString::NormalizationForm_C);
    const QStringList words = wordsOf(folded);
    return QSet<QString>(words.cbegin(), words.cend());
}

qsizetype sharedCount(const QSet<QString> &a, const QSet<QString> &b)
{
    return QSet<QString>(a).intersect(b).size();
}

bool isSeasonZero(const ParsedInfo &info)
{
    return info.season == 0;
}

} // namespace

QCoro::Task<TitleSearchState> SeriesWidening::widenSeriesResults(TitleSearchState state)
{
    ParsedInfo &info = state.workingInfo;
    if (info.mediaType == MediaType::anime && !state.results.isEmpty())
        state.results = co_await withBaseSeries(state);

    if (state.results.isEmpty() && info.mediaType == MediaType::anime)
        state.results = co_await m_searches.searchTMDBMovie(state.normalizedQuery, info.year);

    if (state.results.isEmpty() && isSeasonZero(info)) {
        AppLogger::shared().info(u"No series matches for Season 0 special '%1'. Falling back to "
                                 u"TMDB movie search."_s.arg(state.normalizedQuery));
        state.results = co_await m_searches.searchTMDBMovie(state.normalizedQuery, info.year);
    }

    if (isSeasonZero(info) && !state.results.isEmpty() && info.mediaType != MediaType::movie)
        state = co_await specialAsFilm(state);
    co_return state;
}

QCoro::Task<QList<TMDBSearchResult>> SeriesWidening::withBaseSeries(TitleSearchState state)
{
    QList<TMDBSearchResult> results = state.results;
    const QStringList words = wordsOf(state.normalizedQuery);
    if (words.size() < baseSeriesMinimumWords)
        co_return results;

    QStringList bases;
    for (qsizetype dropped = 1; dropped <= baseSeriesMostWordsDropped; ++dropped) {
        if (words.size() > dropped)
            bases.append(words.first(words.size() - dropped).join(u' '));
    }
    for (const QString &base : std::as_const(bases)) {
        AppLogger::shared().info(
            u"Detected multi-word title. Also searching for potential base series: '%1'"_s.arg(
                base));
        const QList<TMDBSearchResult> answer =
            co_await m_searches.searchTMDBSeries(base, state.workingInfo.year);
        for (const TMDBSearchResult &row : answer) {
            const bool known =
                std::any_of(results.cbegin(), results.cend(),
                            [&row](const TMDBSearchResult &kept) { return kept.id == row.id; });
            if (!known)
                results.append(row);
        }
        // Rows already known still mean the longer base exists; a shorter one is a long shot.
        if (!answer.isEmpty())
            break;
    }
    co_return results;
}

QCoro::Task<TitleSearchState> SeriesWidening::specialAsFilm(TitleSearchState state)
{
    ParsedInfo &info = state.workingInfo;
    const QList<TMDBSearchResult> films =
        co_await m_searches.searchTMDBMovie(state.normalizedQuery, info.year);
    if (films.isEmpty())
        co_return state;

    static const QSet<QString> specialKeywords {u"special"_s, u"edition"_s, u"compilation"_s,
                                                u"recap"_s, u"summary"_s};
    const TMDBSearchResult &film = films.first();
    const TMDBSearchResult &series = state.results.first();
    const QSet<QString> queryWords = foldedWordSet(state.normalizedQuery);
    const QSet<QString> filmWords = foldedWordSet(text::normalizedSearchTitle(film.title));
    const QSet<QString> seriesWords = foldedWordSet(text::normalizedSearchTitle(series.title));
    const qsizetype filmOverlap = sharedCount(filmWords, queryWords);
    const qsizetype seriesOverlap = sharedCount(seriesWords, queryWords);
    // A recap or special edition film of a short special is the series' own episode retold.
    const bool filmIsSpecial = filmWords.intersects(specialKeywords);
    const bool episodeAllows =
        !info.episode || (*info.episode < filmSwitchEpisodeLimit && !filmIsSpecial);
    if (filmOverlap <= seriesOverlap || !episodeAllows)
        co_return state;

    AppLogger::shared().info(
        u"SPECIAL/OVA override: Movie '%1' matches canonical title '%2' better than series '%3' "
        u"(%4 vs %5 word overlap). Switching to movie."_s.arg(
            film.title, state.normalizedQuery, series.title, QString::number(filmOverlap),
            QString::number(seriesOverlap)));
    state.results = films;
    info.mediaType = MediaType::movie;
    info.season.reset();
    info.episode.reset();
    info.endEpisode.reset();
    co_return state;
}

} // namespace kivora
