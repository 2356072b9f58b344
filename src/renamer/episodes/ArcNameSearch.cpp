#include "renamer/episodes/ArcNameSearch.h"

#include "core/AppLogger.h"
#include "core/text/TitleText.h"
#include "core/text/VisibleText.h"
#include "renamer/parsing/ReleaseText.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

struct EligibleSeason
{
    qint64 number = 0;
    QString name;
    QString normalizedName;
};

struct Best
{
    qint64 season = 0;
    qsizetype score = 0; // a length or a count; only a strictly greater one replaces the best
};

QList<EligibleSeason> eligibleSeasons(const QList<TMDB::TMDBTVDetails::Season> &seasons,
                                      const QString &normalizedSeries)
{
    QList<EligibleSeason> eligible;
    for (const TMDB::TMDBTVDetails::Season &season : seasons) {
        if (!season.name || season.name->isEmpty() || !season.seasonNumber
            || *season.seasonNumber <= 0)
            continue;
        const QString normalized = text::normalizedSearchTitle(*season.name);
        // A season named like the series says nothing about which season a file belongs to.
        if (normalized == normalizedSeries)
            continue;
        eligible.append({*season.seasonNumber, *season.name, normalized});
    }
    return eligible;
}

std::optional<Best> fullNameMatch(const QList<EligibleSeason> &seasons, const QString &file,
                                  const QString &title)
{
    std::optional<Best> best;
    for (const EligibleSeason &season : seasons) {
        const qsizetype length = text::graphemeCount(season.normalizedName);
        if (length == 0
            || !(file.contains(season.normalizedName) || title.contains(season.normalizedName)))
            continue;
        if (!best || length > best->score)
            best = Best {season.number, length};
    }
    return best;
}

// Release tags that look like capitalised acronyms.
const QSet<QString> &releaseTags()
{
    static const QSet<QString> tags {u"bd"_s,  u"ep"_s,   u"s0"_s,     u"e0"_s, u"v2"_s, u"v3"_s,
                                     u"web"_s, u"hdtv"_s, u"bluray"_s, u"br"_s, u"dvd"_s};
    return tags;
}

std::optional<Best> acronymMatch(const QList<EligibleSeason> &seasons, const QString &fileName)
{
    // Word boundaries count the underscore as part of a word, so "_AHC_" holds no token.
    static const QRegularExpression token(u"\\b[A-Z]{2,6}\\b"_s,
                                          QRegularExpression::UseUnicodePropertiesOption);
    std::optional<Best> best;
    for (const EligibleSeason &season : seasons) {
        for (auto it = token.globalMatch(fileName); it.hasNext();) {
            const QString candidate = it.next().captured();
            if (releaseTags().contains(candidate.toLower()) || !isAcronym(candidate, season.name))
                continue;
            if (candidate.size() > (best ? best->score : 0)) {
                best = Best {season.number, candidate.size()};
                AppLogger::shared().debug(
                    u"Arc Name Search: Potential acronym match: '%1' \u2192 '%2' (Season %3)"_s.arg(
                        candidate, season.name, QString::number(season.number)));
            }
        }
    }
    return best;
}

bool sharesStem(const QString &a, const QString &b)
{
    return b.startsWith(text::graphemePrefix(a, 4)) || a.startsWith(text::graphemePrefix(b, 4));
}

bool prefixes(const QString &a, const QString &b)
{
    return a.startsWith(b) || b.startsWith(a);
}

std::optional<Best> partialMatch(const QList<EligibleSeason> &seasons, const QString &fileName,
                                 const QString &parsedTitle, const QString &seriesName)
{
    const QStringList fileWords = significantWords(fileName + u' ' + parsedTitle);
    const QStringList seriesList = significantWords(seriesName);
    const QSet<QString> seriesWords(seriesList.cbegin(), seriesList.cend());

    // Words that merely spell the series name another way must not pull towards any season.
    QStringList distinctive;
    for (const QString &word : fileWords) {
        if (seriesWords.contains(word))
            continue;
        const bool related = std::any_of(seriesWords.cbegin(), seriesWords.cend(),
                                         [&word](const QString &s) { return sharesStem(word, s); });
        if (!related)
            distinctive.append(word);
    }
    if (distinctive.isEmpty())
        return std::nullopt;

    std::optional<Best> best;
    for (const EligibleSeason &season : seasons) {
        const QStringList seasonWords = significantWords(season.name);
        QStringList matched;
        for (const QString &word : std::as_const(distinctive)) {
            if (std::any_of(seasonWords.cbegin(), seasonWords.cend(),
                            [&word](const QString &s) { return prefixes(word, s); }))
                matched.append(word);
        }
        if (matched.size() > (best ? best->score : 0)) {
            best = Best {season.number, matched.size()};
            AppLogger::shared().debug(
                u"Arc Name Search: Partial word match: %1 \u2192 '%2' (Season %3)"_s.arg(
                    matched.join(u", "_s), season.name, QString::number(season.number)));
        }
    }
    return best;
}

qint64 announce(const QList<TMDB::TMDBTVDetails::Season> &seasons, const Best &best,
                const QString &kind)
{
    QString name;
    for (const TMDB::TMDBTVDetails::Season &season : seasons) {
        if (season.seasonNumber == best.season) {
            name = season.name.value_or(QString());
            break;
        }
    }
    AppLogger::shared().info(
        u"Arc Name Search: Found best match (%1). Season '%2' corresponds to Season %3."_s.arg(
            kind, name, QString::number(best.season)));
    return best.season;
}

} // namespace

std::optional<qint64> arcNameSearch(const QString &fileName, const QString &parsedTitle,
                                    const TMDB::TMDBTVDetails &seriesDetails)
{
    if (!seriesDetails.seasons)
        return std::nullopt;
    const QList<TMDB::TMDBTVDetails::Season> &seasons = *seriesDetails.seasons;
    const QString normalizedFile = text::normalizedSearchTitle(fileName);
    const QString normalizedTitle = text::normalizedSearchTitle(parsedTitle);
    const QList<EligibleSeason> eligible =
        eligibleSeasons(seasons, text::normalizedSearchTitle(seriesDetails.name));

    if (const std::optional<Best> full = fullNameMatch(eligible, normalizedFile, normalizedTitle))
        return announce(seasons, *full, u"full"_s);
    if (const std::optional<Best> acronym = acronymMatch(eligible, fileName))
        return announce(seasons, *acronym, u"acronym"_s);
    if (const std::optional<Best> partial =
            partialMatch(eligible, fileName, parsedTitle, seriesDetails.name))
        return announce(seasons, *partial, u"partial"_s);
    return std::nullopt;
}

} // namespace kivora
