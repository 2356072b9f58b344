#include "renamer/parsing/MatchingPredicates.h"

#include "backend/ServerRetry.h"
#include "core/models/TMDBError.h"
#include "core/text/StrictParsing.h"
#include "platform/Http.h"

#include <QList>

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

const QSet<QString> &knownAnimeReleaseGroups()
{
    static const QSet<QString> groups {
        u"subsplease"_s, u"erairaws"_s,  u"horriblesubs"_s, u"judas"_s,        u"yameii"_s,
        u"subsplus"_s,   u"ember"_s,     u"ggez"_s,         u"asw"_s,          u"dkb"_s,
        u"animetime"_s,  u"commie"_s,    u"ohysraws"_s,     u"leopardraws"_s,  u"doki"_s,
        u"coalgirls"_s,  u"thora"_s,     u"deadfish"_s,     u"kaidubs"_s,      u"golumpa"_s,
        u"cerberus"_s,   u"sallysubs"_s, u"setsugen"_s,     u"tsundereraws"_s, u"bdub"_s,
        u"vodes"_s,      u"asenshi"_s,   u"cleo"_s,         u"kawaikaraws"_s,  u"animekaizoku"_s,
        u"tenrai"_s,     u"hs"_s,
    };
    return groups;
}

const QSet<QString> &knownGeneralReleaseGroups()
{
    static const QSet<QString> groups {
        u"rarbg"_s,    u"yts"_s,   u"sparks"_s,  u"rovers"_s, u"dimension"_s, u"lol"_s,
        u"ettv"_s,     u"eztv"_s,  u"fgt"_s,     u"fleet"_s,  u"ntb"_s,       u"ctrlhd"_s,
        u"playback"_s, u"don"_s,   u"hulu"_s,    u"nf"_s,     u"amzn"_s,      u"dsnp"_s,
        u"atvp"_s,     u"pcok"_s,  u"max"_s,     u"pmtp"_s,   u"cakes"_s,     u"flux"_s,
        u"tepes"_s,    u"nogrp"_s, u"ntg"_s,     u"cmrg"_s,   u"evolve"_s,    u"kings"_s,
        u"sigma"_s,    u"hone"_s,  u"megusta"_s, u"yify"_s,   u"ganool"_s,    u"fum"_s,
        u"telly"_s,    u"glhf"_s,
    };
    return groups;
}

ReleaseGroupKind classifyReleaseGroup(const QString &group)
{
    QString key = group.toLower();
    key.remove(u'-');
    key.remove(u'_');
    key.remove(u' ');
    if (knownAnimeReleaseGroups().contains(key))
        return ReleaseGroupKind::anime;
    if (knownGeneralReleaseGroups().contains(key))
        return ReleaseGroupKind::general;
    return ReleaseGroupKind::none;
}

bool isNotAnInteger(const QString &word)
{
    return !text::parseInteger(word).has_value();
}

bool franchiseMovieMatch(const QString &candidateTitle, const QString &baseTitle,
                         const QString &fullTitle)
{
    static const QSet<QString> stopWords {
        u"the"_s, u"a"_s,     u"an"_s,   u"of"_s,         u"in"_s,
        u"no"_s,  u"movie"_s, u"film"_s, u"gekijouban"_s,
    };

    const bool containment = candidateTitle.contains(baseTitle);
    const QStringList queryList = fullTitle.split(u' ', Qt::SkipEmptyParts);
    const QSet<QString> queryWords(queryList.cbegin(), queryList.cend());
    const QStringList candidateWords = candidateTitle.split(u' ', Qt::SkipEmptyParts);

    QStringList extraWords;
    for (const QString &word : candidateWords) {
        if (!queryWords.contains(word) && !stopWords.contains(word))
            extraWords.append(word);
    }
    if (extraWords.isEmpty())
        return containment;

    qsizetype keywordPosition = -1;
    for (qsizetype i = 0; i < candidateWords.size(); ++i) {
        const QString &word = candidateWords.at(i);
        if (word == u"movie"_s || word == u"film"_s || word == u"gekijouban"_s) {
            keywordPosition = i;
            break;
        }
    }
    if (keywordPosition < 0)
        return containment;

    // A word before "movie" that the query does not have names another franchise; after the
    // keyword it is only the entry's subtitle.
    for (const QString &extra : std::as_const(extraWords)) {
        if (candidateWords.indexOf(extra) < keywordPosition) {
            for (const QString &word : std::as_const(extraWords)) {
                if (!fullTitle.contains(word))
                    return false;
            }
            return containment;
        }
    }
    return containment;
}

std::int64_t yearDistance(const std::optional<QString> &year, int targetYear)
{
    using Limits = std::numeric_limits<std::int64_t>;
    const qint64 value = year ? text::parseInteger(*year).value_or(0) : 0;
    const std::int64_t target = targetYear;
    // A year text near the ends of the 64-bit range would overflow the difference.
    if ((target > 0 && value < Limits::min() + target)
        || (target < 0 && value > Limits::max() + target))
        return Limits::max();
    const std::int64_t difference = value - target;
    if (difference == Limits::min())
        return Limits::max();
    return difference < 0 ? -difference : difference;
}

QList<TMDBSearchResult> sortedFranchiseCandidates(QList<TMDBSearchResult> candidates)
{
    const auto hasYear = [](const TMDBSearchResult &c) {
        return c.year && !c.year->isEmpty();
    };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const TMDBSearchResult &a, const TMDBSearchResult &b) {
                         if (hasYear(a) != hasYear(b))
                             return hasYear(a);
                         return hasYear(a) && *a.year < *b.year;
                     });
    return candidates;
}

namespace {

template<typename Record, typename Key>
QList<Record> stableSortedBy(QList<Record> records, Key key)
{
    std::stable_sort(records.begin(), records.end(),
                     [&](const Record &a, const Record &b) { return key(a) < key(b); });
    return records;
}

} // namespace

QList<TMDB::TMDBEpisode> sortedByGroupOrder(QList<TMDB::TMDBEpisode> episodes)
{
    return stableSortedBy(std::move(episodes),
                          [](const TMDB::TMDBEpisode &e) { return e.order.value_or(0); });
}

QList<TMDB::TMDBGroupedSeason> sortedByGroupOrder(QList<TMDB::TMDBGroupedSeason> seasons)
{
    return stableSortedBy(std::move(seasons),
                          [](const TMDB::TMDBGroupedSeason &s) { return s.order.value_or(0); });
}

QList<TMDB::TMDBSeasonDetails> sortedBySeasonNumber(QList<TMDB::TMDBSeasonDetails> seasons)
{
    return stableSortedBy(std::move(seasons), [](const TMDB::TMDBSeasonDetails &s) {
        return s.seasonNumber.value_or(0);
    });
}

QList<TMDB::TMDBTVDetails::Season> regularSeasons(const QList<TMDB::TMDBTVDetails::Season> &seasons)
{
    QList<TMDB::TMDBTVDetails::Season> regular;
    std::copy_if(seasons.cbegin(), seasons.cend(), std::back_inserter(regular),
                 [](const TMDB::TMDBTVDetails::Season &s) {
                     return !s.seasonNumber || *s.seasonNumber != 0;
                 });
    return regular;
}

QList<WatchlistItem> arrKnownItems(const QList<WatchlistItem> &items)
{
    QList<WatchlistItem> known;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(known),
                 [](const WatchlistItem &item) { return item.radarrId || item.sonarrId; });
    return known;
}

bool isTMDBUnreachable(const std::exception &error)
{
    if (const auto *tmdb = dynamic_cast<const TMDB::TMDBError *>(&error)) {
        if (tmdb->errorCase() != TMDB::TMDBError::Case::requestFailed)
            return false;
        const int status = tmdb->statusCode().value_or(-1);
        return status == 429 || status >= 500;
    }
    // The backend's runner gave up or refused (offline, a test host, server errors throughout).
    if (dynamic_cast<const ServerRetry::RetryError *>(&error))
        return true;
    // No answer at all: refused, offline, timed out, or given up.
    return dynamic_cast<const platform::HttpError *>(&error) != nullptr;
}

} // namespace kivora
