#include "renamer/confirm/SonarrCrossValidation.h"

#include "core/AppLogger.h"
#include "renamer/confirm/Placement.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/episodes/NamingUtilities.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

constexpr double confirmedOverlap = 0.6;
constexpr double partialOverlap = 0.3;

// Letters outside a to z are dropped rather than folded, so "Café" and "Cafe" differ: both sides
// go through the same rule, and Sonarr's and TMDB's spellings of accents are not to be trusted.
QString normalizedTitle(const QString &title)
{
    static const QRegularExpression outside(u"[^a-z0-9\\s]"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString text = title.toLower();
    text.remove(outside);
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) {
        return c == u'\t' || c.category() == QChar::Separator_Space;
    };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QSet<QString> wordsOf(const QString &normalized)
{
    QSet<QString> words;
    for (const QString &word : normalized.split(u' ', Qt::SkipEmptyParts))
        words.insert(word);
    return words;
}

double overlapOf(const QSet<QString> &first, const QSet<QString> &second)
{
    const qsizetype larger = std::max(first.size(), second.size());
    if (larger == 0)
        return 0;
    return double(QSet<QString>(first).intersect(second).size()) / double(larger);
}

} // namespace

void crossValidateWithSonarr(AppRenamerEngine &engine, const TMDBSearchResult &match, qint64 season,
                             qint64 episode, const std::optional<QString> &tmdbTitle,
                             MediaType mediaType)
{
    const std::optional<qint64> seriesID = sonarrSeriesID(engine, match);
    if (!seriesID)
        return;
    const std::optional<QList<SonarrFullEpisode>> episodes =
        engine.sonarrEpisodeCache().value(*seriesID);
    if (!episodes)
        return;
    const auto record =
        std::find_if(episodes->cbegin(), episodes->cend(), [&](const SonarrFullEpisode &e) {
            return e.seasonNumber == season && e.episodeNumber == episode;
        });
    AppLogger &log = AppLogger::shared();
    const QString pair =
        u"S"_s + formatEpisodeNumber(season) + u"E"_s + formatEpisodeNumber(episode);
    if (record == episodes->cend()) {
        log.debug(u"Sonarr cross-validation: %1 not found in Sonarr episode cache for "
                  u"seriesId=%2."_s.arg(pair, QString::number(*seriesID)));
        return;
    }

    const std::optional<QString> &sonarrTitle = record->title;
    if (sonarrTitle && !sonarrTitle->isEmpty() && tmdbTitle && !tmdbTitle->isEmpty()) {
        const QString tmdbText = normalizedTitle(*tmdbTitle);
        const QString sonarrText = normalizedTitle(*sonarrTitle);
        const double overlap = overlapOf(wordsOf(tmdbText), wordsOf(sonarrText));
        const QString percent = QString::number(qint64(overlap * 100));
        if (overlap >= confirmedOverlap || tmdbText == sonarrText)
            log.info(u"Sonarr cross-validation: CONFIRMED. TMDB title '%1' matches Sonarr title "
                     u"'%2' (%3% overlap)."_s.arg(*tmdbTitle, *sonarrTitle, percent));
        else if (overlap >= partialOverlap)
            log.info(u"Sonarr cross-validation: PARTIAL match. TMDB '%1' vs Sonarr '%2' (%3% "
                     u"overlap). Titles may differ between TMDB and TVDb."_s.arg(
                         *tmdbTitle, *sonarrTitle, percent));
        else
            log.warning(u"Sonarr cross-validation: MISMATCH. TMDB '%1' vs Sonarr '%2' (%3% "
                        u"overlap). Check if correct episode was matched."_s.arg(
                            *tmdbTitle, *sonarrTitle, percent));
    }

    if (record->absoluteEpisodeNumber && mediaType == MediaType::anime)
        log.debug(u"Sonarr absolute episode: %1 (for %2)"_s.arg(
            QString::number(*record->absoluteEpisodeNumber), pair));
}

} // namespace kivora
