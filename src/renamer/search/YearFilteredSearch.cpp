#include "renamer/search/YearFilteredSearch.h"

#include "core/AppLogger.h"
#include "core/text/StrictParsing.h"
#include "core/text/VisibleText.h"
#include "renamer/parsing/MatchingPredicates.h"
#include "renamer/parsing/RegexTools.h"
#include "renamer/parsing/ReleaseText.h"
#include "tmdb/TMDBClient.h"

#include <QSet>

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

std::optional<qint64> numericYear(const std::optional<QString> &year)
{
    return year ? text::parseInteger(*year) : std::nullopt;
}

// A year next to `year`, or nothing where stepping would leave the 64-bit range (no file name
// carries such a year, so the retry is simply skipped).
std::optional<qint64> steppedYear(qint64 year, int step)
{
    qint64 stepped = 0;
    if (qAddOverflow(year, qint64(step), &stepped))
        return std::nullopt;
    return stepped;
}

// The close-title form: lower case with everything but ASCII letters, digits and blanks dropped,
// spaces and tabs trimmed at the ends (line breaks stay, inner runs stay).
QString closeTitleForm(const QString &title)
{
    static const QRegularExpression dropped = safeRegex(u"[^a-z0-9\\s]"_s);
    QString form = title.toLower();
    form.remove(dropped);
    return text::trimmedWhere(form, [](QChar c) {
        return c == u' ' || c == u'\t';
    });
}

bool hasCloseTitle(const QList<TMDBSearchResult> &results, const QString &title)
{
    const QString query = closeTitleForm(title);
    return std::any_of(results.cbegin(), results.cend(), [&query](const TMDBSearchResult &row) {
        const QString candidate = closeTitleForm(row.title);
        return candidate == query || candidate.contains(query) || query.contains(candidate);
    });
}

// `first` in its order, then the entries of `second` whose id is not yet taken.
QList<TMDBSearchResult> mergedById(const QList<TMDBSearchResult> &first,
                                   const QList<TMDBSearchResult> &second)
{
    QList<TMDBSearchResult> merged = first;
    QSet<qint64> ids;
    for (const TMDBSearchResult &row : first)
        ids.insert(row.id);
    for (const TMDBSearchResult &row : second) {
        if (!ids.contains(row.id)) {
            ids.insert(row.id);
            merged.append(row);
        }
    }
    return merged;
}

void sortByYearProximity(QList<TMDBSearchResult> &results, qint64 target)
{
    // A year beyond int cannot come from a file name; clamping keeps the order defined.
    const int clamped = int(std::clamp<qint64>(target, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
    std::stable_sort(results.begin(), results.end(),
                     [clamped](const TMDBSearchResult &a, const TMDBSearchResult &b) {
                         return yearProximityOrder(a, b, clamped);
                     });
}

} // namespace

QCoro::Task<QList<TMDBSearchResult>>
YearFilteredSearch::searchTMDBMovie(QString title, std::optional<QString> year)
{
    AppLogger &log = AppLogger::shared();
    QList<TMDBSearchResult> results = co_await m_tmdb.searchMovies(title, year);
    const std::optional<qint64> target = numericYear(year);
    if (results.isEmpty() && year) {
        if (const std::optional<qint64> before = target ? steppedYear(*target, -1) : std::nullopt) {
            log.info(u"Initial TMDB movie search for '%1' (Year: %2) returned no results. "
                     u"Retrying with year %3."_s.arg(title, *year, QString::number(*before)));
            results = co_await m_tmdb.searchMovies(title, QString::number(*before));
        }
        const std::optional<qint64> after = target ? steppedYear(*target, 1) : std::nullopt;
        if (results.isEmpty() && after) {
            log.info(u"Retrying movie search for '%1' with year %2."_s.arg(
                title, QString::number(*after)));
            results = co_await m_tmdb.searchMovies(title, QString::number(*after));
        }
        if (results.isEmpty()) {
            log.info(u"All year-based movie searches failed for '%1'. Retrying without year."_s.arg(
                title));
            results = co_await m_tmdb.searchMovies(title, std::nullopt);
        }
    }
    if (target && results.size() >= 2)
        sortByYearProximity(results, *target);
    co_return results;
}

QCoro::Task<QList<TMDBSearchResult>>
YearFilteredSearch::searchTMDBSeries(QString title, std::optional<QString> year)
{
    AppLogger &log = AppLogger::shared();
    QList<TMDBSearchResult> results = co_await m_tmdb.searchTV(title, year);

    if (results.isEmpty()) {
        if (const std::optional<int> season = romanNumeralSeason(title)) {
            static const QRegularExpression trailingNumeral =
                safeRegex(u"\\b(X|IX|IV|V?I{0,3})$"_s, QRegularExpression::CaseInsensitiveOption);
            const QString baseQuery = QString(title).replace(trailingNumeral, QString()).trimmed();
            log.info(u"Initial series search failed. Found Roman numeral for season %1. Retrying "
                     u"with base query '%2'."_s.arg(QString::number(*season), baseQuery));
            results = co_await m_tmdb.searchTV(baseQuery, year);
        }
    }

    if (results.isEmpty()) {
        log.info(u"Initial TMDB series search for '%1' (Year: %2) returned no results. Retrying "
                 u"without year."_s.arg(title, year.value_or(u"any"_s)));
        results = co_await m_tmdb.searchTV(title, std::nullopt);
    } else if (year && !hasCloseTitle(results, title)) {
        log.info(u"Year-filtered results for '%1' have no close title match. Retrying without "
                 u"year."_s.arg(title));
        const QList<TMDBSearchResult> unfiltered = co_await m_tmdb.searchTV(title, std::nullopt);
        if (!unfiltered.isEmpty())
            results = mergedById(unfiltered, results);
    }

    const std::optional<qint64> target = numericYear(year);
    if (results.isEmpty() && target) {
        for (const int step : {-1, 1}) {
            const std::optional<qint64> neighbour = steppedYear(*target, step);
            if (!neighbour)
                continue;
            log.info(u"Retrying series search for '%1' with year %2."_s.arg(
                title, QString::number(*neighbour)));
            results = co_await m_tmdb.searchTV(title, QString::number(*neighbour));
            if (!results.isEmpty())
                break;
        }
    }
    co_return results;
}

} // namespace kivora
