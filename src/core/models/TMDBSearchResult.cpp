#include "core/models/TMDBSearchResult.h"

#include "core/models/CalendarDay.h"
#include "core/text/TitleText.h"

#include <QHashFunctions>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

using json::field;

constexpr auto kSearchResultFields = std::tuple {
    field(u"id", &TMDBSearchResult::id),
    field(u"title", &TMDBSearchResult::title),
    field(u"year", &TMDBSearchResult::year),
    field(u"posterPath", &TMDBSearchResult::posterPath),
    field(u"backdropPath", &TMDBSearchResult::backdropPath),
    field(u"overview", &TMDBSearchResult::overview),
    field(u"voteCount", &TMDBSearchResult::voteCount),
    field(u"kind", &TMDBSearchResult::kind),
    field(u"originalLanguage", &TMDBSearchResult::originalLanguage),
    field(u"releaseDate", &TMDBSearchResult::releaseDate),
    field(u"certification", &TMDBSearchResult::certification),
};

// A whole number written with an optional sign and decimal digits only ("2019", "+2019").
std::optional<qint64> wholeNumber(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QStringView digits = *text;
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Case and accents folded, a trailing "(yyyy)" removed, every run of other characters than
// letters and digits made one blank.
QString comparableTitle(const QString &title)
{
    static const QRegularExpression trailingYear(u"\\s*\\(\\d{4}\\)\\s*$"_s,
                                                 QRegularExpression::UseUnicodePropertiesOption);
    const QString folded = text::withoutNonSpacingMarks(title).toCaseFolded().remove(trailingYear);

    QString spaced;
    for (const char32_t u : folded.toUcs4()) {
        if (QChar::isLetterOrNumber(u) || QChar::isMark(u))
            spaced.append(QString::fromUcs4(&u, 1));
        else
            spaced.append(u' ');
    }
    return spaced.split(u' ', Qt::SkipEmptyParts).join(u' ');
}

} // namespace

QString TMDBSearchResult::itemKey() const
{
    return (isSeries() ? u"series-"_s : u"movie-"_s) + QString::number(id);
}

QString TMDBSearchResult::tmdbType() const
{
    return isSeries() ? u"tv"_s : u"movie"_s;
}

QString TMDBSearchResult::symbolName() const
{
    return isSeries() ? u"tv"_s : u"film"_s;
}

bool TMDBSearchResult::isUpcoming(const QDateTime &now) const
{
    const std::optional<QDateTime> day = CalendarDay::date(releaseDate);
    return !day || *day > now;
}

TMDBSearchResult TMDBSearchResult::withYear(const std::optional<QString> &newYear) const
{
    TMDBSearchResult copy = *this;
    copy.year = newYear;
    return copy;
}

std::optional<QString> TMDBSearchResult::earlierYear(const std::optional<QString> &year,
                                                     std::optional<qint64> candidate)
{
    if (!candidate || *candidate < 1888 || *candidate > 2200)
        return year;
    const std::optional<qint64> current = wholeNumber(year);
    if (!current || *candidate >= *current)
        return year;
    return QString::number(*candidate);
}

std::optional<TMDBSearchResult> TMDBSearchResult::bestMatch(const QList<TMDBSearchResult> &rows,
                                                            const QString &title,
                                                            std::optional<qint64> year)
{
    if (rows.isEmpty())
        return std::nullopt;
    QList<TMDBSearchResult> pool;
    if (year) {
        for (const TMDBSearchResult &row : rows) {
            if (wholeNumber(row.year) == year)
                pool.append(row);
        }
    }
    if (pool.isEmpty())
        pool = rows;
    const QString wanted = comparableTitle(title);
    for (const TMDBSearchResult &row : pool) {
        if (comparableTitle(row.title) == wanted)
            return row;
    }
    return pool.first();
}

size_t qHash(const TMDBSearchResult &row, size_t seed) noexcept
{
    const auto optional = [](size_t s, const std::optional<QString> &text) {
        return qHashMulti(s, text.has_value(), text.value_or(QString()));
    };
    seed = optional(qHashMulti(seed, row.id, row.title), row.year);
    seed = optional(optional(optional(seed, row.posterPath), row.backdropPath), row.overview);
    seed = qHashMulti(seed, row.voteCount, json::rawValue(row.kind));
    return optional(optional(optional(seed, row.originalLanguage), row.releaseDate),
                    row.certification);
}

KIVORA_DEFINE_JSON_CODING(TMDBSearchResult, kSearchResultFields)

} // namespace kivora
