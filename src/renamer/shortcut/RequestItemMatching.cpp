#include "renamer/shortcut/RequestItemMatching.h"

#include "renamer/parsing/RegexTools.h"
#include "renamer/parsing/TitleComparison.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// One comparison of the needle with every grabbed release title of the map: an equal title
// decides at once; otherwise titles that fit loosely count, one vote per item.
enum class PassVerdict { found, ambiguous, nothing };

PassVerdict releaseMapPass(const QString &needle, const QHash<QString, WatchlistItem> &releaseMap,
                           bool simplify, std::optional<WatchlistItem> &found)
{
    // Sorted, so that which of two titles equal after simplification wins never depends on the
    // hash's order.
    QStringList titles = releaseMap.keys();
    std::sort(titles.begin(), titles.end());
    QList<WatchlistItem> candidates;
    for (const QString &title : std::as_const(titles)) {
        const QString compared = simplify ? simplifiedNameForComparison(title) : title;
        const WatchlistItem &item = releaseMap[title];
        if (compared == needle) {
            found = item;
            return PassVerdict::found;
        }
        if (!isFuzzyTitleMatch(needle, compared))
            continue;
        const bool known = std::any_of(
            candidates.cbegin(), candidates.cend(),
            [&item](const WatchlistItem &candidate) { return candidate.id == item.id; });
        if (!known)
            candidates.append(item);
    }
    if (candidates.size() == 1) {
        found = candidates.first();
        return PassVerdict::found;
    }
    return candidates.isEmpty() ? PassVerdict::nothing : PassVerdict::ambiguous;
}

} // namespace

std::optional<WatchlistItem> itemFromTmdbToken(const QString &fileName,
                                               const QList<WatchlistItem> &items)
{
    static const QRegularExpression episodeTag =
        safeRegex(uR"re(\bS\d{1,4}E\d{1,4}\b|\b\d{1,2}x\d{2,4}\b)re"_s,
                  QRegularExpression::CaseInsensitiveOption);
    const std::optional<int> tmdbId = capturedNumber(tmdbTokenPattern().match(fileName), 1);
    if (!tmdbId)
        return std::nullopt;
    const bool episodic = episodeTag.match(fileName).hasMatch();
    for (const WatchlistItem &item : items) {
        if (item.tmdbId == *tmdbId && (item.mediaType != MediaType::movie) == episodic)
            return item;
    }
    return std::nullopt;
}

std::optional<WatchlistItem> requestItemForFileName(const QString &fileName,
                                                    const QHash<QString, WatchlistItem> &releaseMap,
                                                    const QList<WatchlistItem> &items)
{
    if (std::optional<WatchlistItem> tokenItem = itemFromTmdbToken(fileName, items))
        return tokenItem;

    QString key = deletingPathExtension(fileName);
    key.remove(tmdbTokenPattern());
    key = key.toLower();
    const QString simplifiedKey = simplifiedNameForComparison(key);

    if (!releaseMap.isEmpty()) {
        for (const bool simplify : {false, true}) {
            std::optional<WatchlistItem> found;
            switch (releaseMapPass(simplify ? simplifiedKey : key, releaseMap, simplify, found)) {
            case PassVerdict::found:
                return found;
            case PassVerdict::ambiguous:
                return std::nullopt;
            case PassVerdict::nothing:
                break;
            }
        }
    }

    std::optional<WatchlistItem> best;
    qsizetype bestLength = 0;
    for (const WatchlistItem &item : items) {
        if (!item.sonarrId && !item.radarrId)
            continue;
        const QString title = simplifiedNameForComparison(item.title);
        if (title.size() < 3 || title.size() <= bestLength || !simplifiedKey.startsWith(title)
            || !isReleaseSuffix(simplifiedKey.mid(title.size())))
            continue;
        best = item;
        bestLength = title.size();
    }
    return best;
}

bool hasAnimeIndicators(const QString &fileName)
{
    static const QStringList markers {u"dual audio"_s, u"dual-audio"_s, u"multi-subs"_s,
                                      u"multi subs"_s};
    const QString lower = fileName.toLower();
    const bool marked =
        std::any_of(markers.cbegin(), markers.cend(),
                    [&lower](const QString &marker) { return lower.contains(marker); });
    return marked || (lower.startsWith(u'[') && !lower.contains(u"2023"_s));
}

std::optional<int> fileEpisodeNumber(const QString &fileName)
{
    static const QRegularExpression pattern =
        safeRegex(uR"re((?:E|x|(?:^|\s)-\s*)(\d{2,4})(?!\d|p|i))re"_s,
                  QRegularExpression::CaseInsensitiveOption);
    const std::optional<int> number = capturedNumber(pattern.match(fileName), 1);
    if (!number || *number < 1)
        return std::nullopt;
    return number;
}

qint64 highestEpisodeNumber(const QList<SonarrFullEpisode> &episodes)
{
    qint64 highest = 0;
    for (const SonarrFullEpisode &episode : episodes)
        highest =
            std::max({highest, episode.episodeNumber, episode.absoluteEpisodeNumber.value_or(0)});
    return highest;
}

} // namespace kivora
