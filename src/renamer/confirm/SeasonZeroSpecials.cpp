#include "renamer/confirm/SeasonZeroSpecials.h"

#include "core/AppLogger.h"
#include "core/models/TMDBSeasonModels.h"
#include "renamer/confirm/UserFacingErrorMessage.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/episodes/NamingUtilities.h"
#include "tmdb/TMDBClient.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const QString english = u"en-US"_s;

// At least half of the title's words must be in the episode's name.
constexpr double matchingScore = 0.5;

QString percentOf(double score)
{
    return QString::number(score * 100, 'f', 0) + u"%"_s;
}

} // namespace

QSet<QString> specialTitleWords(const QString &text)
{
    static const QRegularExpression outside(u"[^a-z0-9\\s]"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression blanks(u"\\s+"_s,
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString words = text.toLower();
    words.remove(outside);
    words.replace(blanks, u" "_s);
    QSet<QString> set;
    for (const QString &word : words.split(u' ', Qt::SkipEmptyParts))
        set.insert(word);
    return set;
}

QCoro::Task<std::optional<SeasonZeroMatch>> matchSeasonZeroEpisode(AppRenamerEngine *engine,
                                                                   QString title, qint64 seriesID)
{
    AppLogger &log = AppLogger::shared();
    TMDB::TMDBSeasonDetails season;
    try {
        season = co_await engine->tmdb().seasonDetails(seriesID, 0, english);
    } catch (const std::exception &error) {
        log.warning(u"Could not fetch TMDB Season 0 for episode title matching: "_s
                    + describedError(error));
        co_return std::nullopt;
    }

    const QSet<QString> titleWords = specialTitleWords(title);
    std::optional<SeasonZeroMatch> best;
    double bestScore = 0;
    for (const TMDB::TMDBEpisode &episode : season.episodes.value_or(QList<TMDB::TMDBEpisode>())) {
        if (!episode.episodeNumber || !episode.name || episode.name->isEmpty())
            continue;
        const qsizetype common =
            QSet<QString>(specialTitleWords(*episode.name)).intersect(titleWords).size();
        if (common == 0)
            continue;
        const double score = double(common) / double(titleWords.size());
        log.info(u"  Episode S00E%1 '%2' → word match score: %3"_s.arg(
            formatEpisodeNumber(*episode.episodeNumber), *episode.name, percentOf(score)));
        if (score > bestScore) {
            bestScore = score;
            best = SeasonZeroMatch {*episode.episodeNumber, *episode.name};
        }
    }

    if (!best || bestScore < matchingScore) {
        log.warning(
            u"No matching episode found in TMDB Season 0 for title '%1'. Best score: %2"_s.arg(
                title, percentOf(bestScore)));
        co_return std::nullopt;
    }
    static const QRegularExpression trailingBrackets(u"\\s*\\([^)]*\\)\\s*$"_s);
    best->title.remove(trailingBrackets);
    log.info(u"OVA title match found: '%1' → S00E%2 '%3' (score: %4)"_s.arg(
        title, formatEpisodeNumber(best->episode), best->title, percentOf(bestScore)));
    co_return best;
}

} // namespace kivora
