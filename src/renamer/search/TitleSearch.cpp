#include "renamer/search/TitleSearch.h"

#include "core/AppLogger.h"
#include "core/models/TMDBDetails.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/text/TitleText.h"
#include "core/text/VisibleText.h"
#include "renamer/parsing/RegexTools.h"
#include "renamer/parsing/ReleaseText.h"
#include "tmdb/TMDBClient.h"

#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

QString yearText(const std::optional<QString> &year)
{
    return year.value_or(u"any"_s);
}

// A title's words: split at spaces only, empty pieces dropped, case kept.
QStringList wordsOf(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

QSet<QString> lowerWordSet(const QString &text)
{
    const QStringList words = wordsOf(text.toLower());
    return QSet<QString>(words.cbegin(), words.cend());
}

// The lower-cased words of three or more visible characters, each once.
QSet<QString> significantWordSet(const QString &text)
{
    QSet<QString> words;
    for (const QString &word : wordsOf(text.toLower())) {
        if (text::graphemeCount(word) >= 3)
            words.insert(word);
    }
    return words;
}

// An OVA's episode title often sits inside the series title the AI gave back, and TMDB knows the
// series without it.
QString withoutOvaEpisodeTitle(const QString &query, const ParsedInfo &info)
{
    if (info.season != 0 || !info.episodeTitle || info.episodeTitle->isEmpty())
        return query;
    static const QRegularExpression dropped = safeRegex(u"[^a-z0-9\\s]"_s);
    static const QRegularExpression blankRuns = safeRegex(u"\\s{2,}"_s);
    const QString episodeTitle = *info.episodeTitle;
    const QString reducedTitle = episodeTitle.toLower().remove(dropped);
    const QString reducedQuery = query.toLower().remove(dropped);
    if (reducedTitle.isEmpty() || !reducedQuery.contains(reducedTitle))
        return query;
    QString stripped = QString(query).remove(episodeTitle, Qt::CaseInsensitive);
    stripped = stripped.replace(blankRuns, u" "_s).trimmed();
    stripped = text::trimmedWhere(stripped, [](QChar c) { return c == u'-' || c == u' '; });
    if (stripped.isEmpty())
        return query;
    AppLogger::shared().info(
        u"Stripped OVA episode title '%1' from search query: '%2' → '%3'"_s.arg(episodeTitle, query,
                                                                                stripped));
    return stripped;
}

// The parsed title made fit for a TMDB search, before normalisation.
QString cleanedSearchQuery(const ParsedInfo &info)
{
    QString query = withoutOvaEpisodeTitle(info.title, info);

    // The AI sometimes glues words together ("RedFox"); TMDB only finds them apart.
    static const QRegularExpression camelCase = safeRegex(u"(\\p{Ll})(\\p{Lu})"_s);
    const QString split = QString(query).replace(camelCase, u"\\1 \\2"_s);
    if (split != query) {
        AppLogger::shared().info(
            u"Splitting camel-cased title from AI for better search: '%1' -> '%2'"_s.arg(query,
                                                                                         split));
        query = split;
    }

    static const QRegularExpression symbols = safeRegex(u"[^\\p{L}\\p{N}\\s:\\-']+"_s);
    query.replace(u"√"_s, u" "_s);
    query.replace(symbols, u" "_s);
    query.replace(u"  "_s, u" "_s);
    return query.trimmed();
}

TMDBMediaKind kindOf(MediaType type)
{
    return type == MediaType::movie ? TMDBMediaKind::movie : TMDBMediaKind::series;
}

QString kindName(TMDBMediaKind kind)
{
    return kind == TMDBMediaKind::movie ? u"film"_s : u"series"_s;
}

bool hasYear(const TMDBSearchResult &row)
{
    return row.year && !row.year->isEmpty();
}

// The file name without its extension, ready for a search.
QString fullFilenameQuery(const QString &fileName)
{
    return text::normalizedSearchTitle(deletingPathExtension(fileName.section(u'/', -1)));
}

TitleMatchOutcome soleMatch(const TMDBSearchResult &match, const ParsedInfo &workingInfo)
{
    return {match, {match}, workingInfo, std::nullopt};
}

} // namespace

TitleSearch::TitleSearch(TMDB::TMDBClient &tmdb, const KivoSettingsStore &settings,
                         FranchiseMovieSearch &franchise, SeriesResultSteps &seriesSteps,
                         TitleSearchConclusion &conclusion)
    : m_tmdb(tmdb)
    , m_settings(settings)
    , m_franchise(franchise)
    , m_seriesSteps(seriesSteps)
    , m_conclusion(conclusion)
    , m_searches(tmdb)
{ }

QCoro::Task<TitleMatchOutcome>
TitleSearch::searchAndMatchTMDB(ParsedInfo parsedInfo, QString fileName,
                                std::optional<QUrl> fileURL, std::optional<qint64> watchlistTvdbId)
{
    TitleSearchState state;
    state.parsedInfo = parsedInfo;
    state.fileName = fileName;
    state.fileURL = fileURL;
    state.watchlistTvdbId = watchlistTvdbId;
    state.workingInfo = parsedInfo;

    const std::optional<TitleMatchOutcome> saved = co_await savedOverride(state.workingInfo);
    if (saved)
        co_return *saved;

    const MediaType mediaType = state.workingInfo.mediaType;
    if (mediaType == MediaType::movie || mediaType == MediaType::anime) {
        const std::optional<TMDBSearchResult> franchiseFilm =
            co_await m_franchise.searchFranchiseMovie(fileName, state.workingInfo);
        if (franchiseFilm)
            co_return soleMatch(*franchiseFilm, state.workingInfo);
    }

    state.normalizedQuery = text::normalizedSearchTitle(cleanedSearchQuery(state.workingInfo));

    if (mediaType == MediaType::movie) {
        // A name the AI could not read comes back as a placeholder title; the file name says
        // more.
        const QString title = state.workingInfo.title;
        const bool placeholder = title.isEmpty() || title == u"Image"_s || title == u"Video"_s;
        state.movieQuery = placeholder ? fullFilenameQuery(fileName) : state.normalizedQuery;
        state.results = co_await movieRoad(state);
    } else {
        state.results = co_await seriesFallbacks(state);
        state = co_await m_seriesSteps.widenSeriesResults(state);
    }
    const TitleMatchOutcome outcome = co_await m_conclusion.conclude(state);
    co_return outcome;
}

QCoro::Task<std::optional<TitleMatchOutcome>> TitleSearch::savedOverride(ParsedInfo workingInfo)
{
    const std::optional<MatchInfo> saved = m_settings.userRematchOverrideMatch(workingInfo.title);
    if (!saved)
        co_return std::nullopt;
    const TMDBMediaKind fileKind = kindOf(workingInfo.mediaType);
    // An id saved for the other kind names an unrelated title of that kind.
    if (saved->kind && *saved->kind != fileKind) {
        AppLogger::shared().debug(
            u"Ignoring saved TMDB ID %1 for '%2': it was saved for a %3, this file is a %4."_s.arg(
                QString::number(saved->tmdbId), workingInfo.title, kindName(*saved->kind),
                kindName(fileKind)));
        co_return std::nullopt;
    }
    const bool isSeries = fileKind == TMDBMediaKind::series;
    try {
        TMDBDetails details;
        if (isSeries)
            details = co_await m_tmdb.tvDetails(saved->tmdbId, u"en-US"_s);
        else
            details = co_await m_tmdb.movieDetails(saved->tmdbId);
        co_return soleMatch(searchResult(details, isSeries), workingInfo);
    } catch (const std::exception &error) {
        AppLogger::shared().warning(
            u"Failed to fetch details for saved TMDB ID %1. Falling back to search. Error: %2"_s
                .arg(QString::number(saved->tmdbId), QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

QCoro::Task<QList<TMDBSearchResult>> TitleSearch::movieRoad(TitleSearchState state)
{
    const std::optional<QString> year = state.workingInfo.year;
    const QString movieQuery = state.movieQuery;
    const QString wholeName = fullFilenameQuery(state.fileName);

    AppLogger::shared().debug(
        u"Searching TMDB for MOVIE: '%1' with year: %2."_s.arg(movieQuery, yearText(year)));
    QList<TMDBSearchResult> results = co_await m_searches.searchTMDBMovie(movieQuery, year);

    if (results.isEmpty() || hasYear(results.first())
        || wholeName.toLower() == movieQuery.toLower())
        co_return results;

    // A hit without a year is often a stray short; the whole name usually carries the year.
    AppLogger::shared().info(
        u"Movie result '%1' has no year. Retrying with full filename: '%2'."_s.arg(
            results.first().title, wholeName));
    const QList<TMDBSearchResult> retry = co_await m_searches.searchTMDBMovie(wholeName, year);
    const auto withYear = std::find_if(retry.cbegin(), retry.cend(), hasYear);
    if (withYear != retry.cend()) {
        AppLogger::shared().info(
            u"Full filename search found '%1' (%2) — promoting as sole result."_s.arg(
                withYear->title, *withYear->year));
        results = {*withYear};
    }
    co_return results;
}

QCoro::Task<QList<TMDBSearchResult>> TitleSearch::seriesFallbacks(TitleSearchState state)
{
    const QString query = state.normalizedQuery;
    const std::optional<QString> year = state.workingInfo.year;
    AppLogger::shared().debug(
        u"Searching TMDB for SERIES/ANIME: '%1' with year: %2."_s.arg(query, yearText(year)));
    QList<TMDBSearchResult> results = co_await m_searches.searchTMDBSeries(query, year);

    const qsizetype wordCount = wordsOf(query).size();
    if (results.isEmpty() && wordCount >= 4)
        results = co_await progressiveWordDrop(query, year);
    if (results.isEmpty() && wordCount >= 2 && wordCount <= 6)
        results = co_await compoundWordMerge(query, year);
    if (results.isEmpty() && wordCount >= 2)
        results = co_await prefixStrip(query, year);
    co_return results;
}

QCoro::Task<QList<TMDBSearchResult>> TitleSearch::progressiveWordDrop(QString normalizedQuery,
                                                                      std::optional<QString> year)
{
    AppLogger &log = AppLogger::shared();
    const QStringList words = wordsOf(normalizedQuery);
    const qsizetype n = words.size();
    for (qsizetype kept = n - 1; kept >= 1; --kept) {
        const QString query = words.first(kept).join(u' ');
        log.info(u"Progressive word-drop fallback: trying '%1'"_s.arg(query));
        const QList<TMDBSearchResult> answer = co_await m_searches.searchTMDBSeries(query, year);
        if (answer.isEmpty())
            continue;

        const QSet<QString> queryWords = lowerWordSet(query);
        const QString firstTitle = answer.first().title;
        const bool overlaps =
            queryWords.intersects(lowerWordSet(text::normalizedSearchTitle(firstTitle)));
        if (!overlaps && queryWords.size() <= 1) {
            log.info(u"Word-drop result '%1' has zero word overlap with '%2'. Skipping as false "
                     u"positive."_s.arg(firstTitle, query));
            continue;
        }
        // Romaji titles share no word with their English listing, yet TMDB finds them by the
        // longer query; a single word proves too little to trust.
        if (!overlaps) {
            log.info(u"Word-drop result '%1' has zero word overlap with '%2' but original title "
                     u"had %3 words — trusting TMDB search for likely Japanese romaji title."_s.arg(
                         firstTitle, query, QString::number(n)));
        }
        co_return answer;
    }
    co_return QList<TMDBSearchResult> {};
}

QCoro::Task<QList<TMDBSearchResult>> TitleSearch::compoundWordMerge(QString normalizedQuery,
                                                                    std::optional<QString> year)
{
    const QStringList words = wordsOf(normalizedQuery);
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        QStringList merged = words;
        merged[i] += merged.at(i + 1);
        merged.removeAt(i + 1);
        const QString query = merged.join(u' ');
        const QList<TMDBSearchResult> answer = co_await m_searches.searchTMDBSeries(query, year);
        if (answer.isEmpty())
            continue;
        const QString compound = merged.at(i).toLower();
        const QString firstTitle = text::normalizedSearchTitle(answer.first().title).toLower();
        if (firstTitle.contains(compound) || QString(firstTitle).remove(u' ').contains(compound)) {
            AppLogger::shared().info(u"Compound-word merge: '%1' -> '%2' found '%3'."_s.arg(
                normalizedQuery, query, answer.first().title));
            co_return answer;
        }
    }
    co_return QList<TMDBSearchResult> {};
}

QCoro::Task<QList<TMDBSearchResult>> TitleSearch::prefixStrip(QString normalizedQuery,
                                                              std::optional<QString> year)
{
    AppLogger &log = AppLogger::shared();
    const QStringList words = wordsOf(normalizedQuery);
    const qsizetype maximumDrop = std::min<qsizetype>(words.size() - 1, 2);
    for (qsizetype dropped = 1; dropped <= maximumDrop; ++dropped) {
        const QString query = words.sliced(dropped).join(u' ');
        log.info(u"Prefix-strip fallback: trying '%1' (dropped %2 leading word(s) from '%3')"_s.arg(
            query, QString::number(dropped), normalizedQuery));
        const QList<TMDBSearchResult> answer = co_await m_searches.searchTMDBSeries(query, year);
        if (answer.isEmpty())
            continue;
        const TMDBSearchResult &first = answer.first();
        const QSet<QString> queryWords = significantWordSet(query);
        const QSet<QString> titleWords =
            significantWordSet(text::normalizedSearchTitle(first.title));
        // A short query is too thin to judge by its words; a long one that shares none with the
        // answer found something else.
        if (queryWords.size() >= 3 && !queryWords.intersects(titleWords)) {
            log.info(u"Prefix-strip result '%1' has no word overlap with '%2'. Skipping."_s.arg(
                first.title, query));
            continue;
        }
        log.info(u"Prefix-strip fallback matched: '%1' found '%2' (ID: %3)."_s.arg(
            query, first.title, QString::number(first.id)));
        co_return answer;
    }
    co_return QList<TMDBSearchResult> {};
}

} // namespace kivora
