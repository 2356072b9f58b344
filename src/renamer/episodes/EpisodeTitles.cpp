#include "renamer/episodes/EpisodeTitles.h"

#include "core/AppLogger.h"
#include "core/models/TMDBSeasonModels.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/engine/RenamerBatchStream.h"
#include "tmdb/TMDBClient.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [&text](qsizetype i) {
        return text.at(i) == u' ' || text.at(i) == u'\t';
    };
    while (begin < end && blank(begin))
        ++begin;
    while (end > begin && blank(end - 1))
        --end;
    return text.mid(begin, end - begin);
}

// The title trimmed of white space and line breaks, when it is one a file may carry.
std::optional<QString> usableTitle(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    const QString title = name->trimmed();
    if (title.isEmpty() || isPlaceholderEpisodeTitle(title))
        return std::nullopt;
    return title;
}

EpisodeMatchResult matchFrom(const TMDB::TMDBEpisode &record, const QString &title)
{
    return {title, record.runtime, record.overview, record.seasonNumber, record.episodeNumber};
}

void logFallbackFailed(qint64 season, qint64 episode)
{
    AppLogger::shared().warning(u"  - Fallback title lookup FAILED for S%1E%2."_s.arg(
        QString::number(season), QString::number(episode)));
}

} // namespace

bool isPlaceholderEpisodeTitle(const QString &title)
{
    static const QRegularExpression placeholder(
        u"^(Episode\\s+(\\d+|[IVXLCDM]+|TBA|TBD)|TBA|TBD)$"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return placeholder.match(trimmedSpacesAndTabs(title)).hasMatch();
}

bool hasNoApostropheOrColon(const QString &text)
{
    return !text.contains(u'\'') && !text.contains(u'\u2019') && !text.contains(u':');
}

bool episodeTitleInHandStands(const std::optional<QString> &title)
{
    return title && !isPlaceholderEpisodeTitle(*title) && !hasNoApostropheOrColon(*title);
}

QCoro::Task<std::optional<EpisodeMatchResult>> episodeTitle(AppRenamerEngine *engine,
                                                            qint64 seriesID, qint64 season,
                                                            qint64 episode,
                                                            std::optional<qint64> absoluteEpisode)
{
    const QPointer<AppRenamerEngine> self(engine);
    std::optional<TMDB::TMDBEpisode> record;
    QString failure;
    try {
        record = co_await engine->tmdb().episodeDetails(seriesID, season, episode, u"en-US"_s);
    } catch (...) {
        failure = describeRenamerFailure(std::current_exception());
    }
    if (!self)
        co_return std::nullopt;

    if (record) {
        // A placeholder from the episode itself is final: the season list carries the same one.
        const std::optional<QString> title = usableTitle(record->name);
        if (!title)
            co_return std::nullopt;
        if (absoluteEpisode) {
            AppLogger::shared().info(
                u"  - Title lookup succeeded via episode endpoint for absolute ep %1: '%2'"_s.arg(
                    QString::number(*absoluteEpisode), *title));
        }
        co_return matchFrom(*record, *title);
    }

    AppLogger::shared().info(u"  - Primary title lookup failed for S%1E%2. Error: %3. Attempting "
                             u"fallback via season details."_s.arg(
                                 QString::number(season), QString::number(episode), failure));
    std::optional<TMDB::TMDBSeasonDetails> details;
    try {
        details = co_await engine->tmdb().seasonDetails(seriesID, season, u"en-US"_s);
    } catch (...) { }
    if (!self)
        co_return std::nullopt;
    if (!details) {
        logFallbackFailed(season, episode);
        co_return std::nullopt;
    }
    const QList<TMDB::TMDBEpisode> episodes =
        details->episodes.value_or(QList<TMDB::TMDBEpisode>());

    const auto numbered =
        std::find_if(episodes.cbegin(), episodes.cend(),
                     [episode](const TMDB::TMDBEpisode &e) { return e.episodeNumber == episode; });
    if (numbered != episodes.cend()) {
        if (const std::optional<QString> title = usableTitle(numbered->name)) {
            AppLogger::shared().info(u"  - Fallback title lookup SUCCEEDED."_s);
            EpisodeMatchResult match = matchFrom(*numbered, *title);
            match.episodeNumber = episode;
            co_return match;
        }
    }

    // Seasons that continue the numbering of the one before (13 to 24) are read by position.
    QList<TMDB::TMDBEpisode> sorted = episodes;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TMDB::TMDBEpisode &a, const TMDB::TMDBEpisode &b) {
                         return a.episodeNumber.value_or(0) < b.episodeNumber.value_or(0);
                     });
    if (episode >= 1 && episode <= sorted.size()) {
        const TMDB::TMDBEpisode &positioned = sorted.at(episode - 1);
        if (const std::optional<QString> title = usableTitle(positioned.name)) {
            AppLogger::shared().info(
                u"  - Positional fallback SUCCEEDED: position %1 in season %2 \u2192 E%3 '%4'"_s
                    .arg(QString::number(episode), QString::number(season),
                         QString::number(positioned.episodeNumber.value_or(0)), *title));
            co_return matchFrom(positioned, *title);
        }
    }
    logFallbackFailed(season, episode);
    co_return std::nullopt;
}

} // namespace kivora
