#include "renamer/choice/FranchiseFilmSearch.h"

#include "core/AppLogger.h"
#include "core/text/TitleText.h"
#include "core/text/VisibleText.h"
#include "renamer/choice/AICallMemo.h"
#include "renamer/parsing/MatchingPredicates.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Films with a year first, in year order; the rest keep their order at the end.
void sortByReleaseYear(QList<TMDBSearchResult> &films)
{
    std::stable_sort(films.begin(), films.end(),
                     [](const TMDBSearchResult &a, const TMDBSearchResult &b) {
                         const bool aDated = a.year && !a.year->isEmpty();
                         const bool bDated = b.year && !b.year->isEmpty();
                         if (aDated != bDated)
                             return aDated;
                         return aDated && *a.year < *b.year;
                     });
}

} // namespace

FranchiseFilmSearch::FranchiseFilmSearch(TMDB::TMDBClient &tmdb, OpenAIClientProtocol &ai,
                                         AICallMemo &memo)
    : m_search(tmdb)
    , m_ai(ai)
    , m_memo(memo)
{ }

QCoro::Task<std::optional<TMDBSearchResult>>
FranchiseFilmSearch::searchFranchiseMovie(QString fileName, ParsedInfo parsed)
{
    static const QRegularExpression numberedFilm(u"\\b(movie|film)[\\s._-]*(\\d{1,2})\\b"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression filmWord(u"\\s*(movie|film)\\s*\\d+"_s,
                                             QRegularExpression::CaseInsensitiveOption);

    const QString name = QFileInfo(fileName).completeBaseName();
    const QRegularExpressionMatch match = numberedFilm.match(name);
    if (!match.hasMatch())
        co_return std::nullopt;
    const int number = match.captured(2).toInt();
    const QString title = text::trimmedSpacesAndTabs(parsed.title);
    if (title.isEmpty())
        co_return std::nullopt;

    AppLogger &log = AppLogger::shared();
    log.info(u"Detected franchise movie pattern: '%1', number %2."_s.arg(title,
                                                                         QString::number(number)));
    const QString base = text::normalizedSearchTitle(
        text::trimmedSpacesAndTabs(QString(title).remove(filmWord)).toLower());
    const QString fullTitle = text::normalizedSearchTitle(title.toLower());
    const QString failedLine = u"All franchise movie strategies failed for '%1' movie #%2."_s.arg(
        title, QString::number(number));
    try {
        QList<TMDBSearchResult> found = co_await m_search.searchTMDBMovie(base + u" movie"_s, {});
        if (found.isEmpty())
            found = co_await m_search.searchTMDBMovie(base, {});

        QList<TMDBSearchResult> candidates;
        for (const TMDBSearchResult &film : std::as_const(found)) {
            if (franchiseMovieMatch(text::normalizedSearchTitle(film.title.toLower()), base,
                                    fullTitle))
                candidates.append(film);
        }
        sortByReleaseYear(candidates);
        log.info(u"Found %1 potential movies in the '%2' franchise, sorted by release date."_s.arg(
            QString::number(candidates.size()), title));

        if (number >= 1 && number <= candidates.size()) {
            const TMDBSearchResult chosen = candidates.at(number - 1);
            log.info(u"Selecting movie #%1 from franchise list: '%2'"_s.arg(QString::number(number),
                                                                            chosen.title));
            co_return chosen;
        }

        log.info(u"Index-based franchise match failed (%1 movies found, need #%2). Trying AI "
                 u"enrichment fallback."_s.arg(QString::number(candidates.size()),
                                               QString::number(number)));
        const QString asked = base + u" Movie "_s + QString::number(number);
        const QString enriched = co_await m_memo.enrichedQuery(asked, &m_ai);
        if (enriched == asked) {
            log.warning(failedLine);
            co_return std::nullopt;
        }
        log.info(u"AI enriched '%1' → '%2'. Searching TMDB directly."_s.arg(asked, enriched));
        const QList<TMDBSearchResult> direct = co_await m_search.searchTMDBMovie(enriched, {});
        if (!direct.isEmpty())
            co_return direct.first();
        log.warning(failedLine);
    } catch (const std::exception &error) {
        log.error(u"Failed to search for franchise movie '%1': %2"_s.arg(
            title, QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

} // namespace kivora
