#include "core/models/ReleaseCountReason.h"

#include "core/models/ReleaseDiscardWait.h"
#include "core/text/StrictParsing.h"

#include <QRegularExpression>

#include <array>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace ReleaseCountReason {
namespace {

const QString noIndexerPrefix = u"No indexer returned a release"_s;

const QRegularExpression &radarrFoundPattern()
{
    static const QRegularExpression pattern(u"^Radarr found (\\d+) release"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

std::optional<qint64> radarrFoundCount(const QString &line)
{
    const QRegularExpressionMatch match = radarrFoundPattern().match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return text::parseInteger(match.capturedView(1));
}

// Counts come from our own status lines, but a damaged line must not overflow a sum.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::numeric_limits<qint64>::max();
    return sum;
}

// More than half of `found`: found < 2 x count, without doubling.
bool isMajority(qint64 count, qint64 found)
{
    return count > found / 2;
}

std::optional<RejectionGroup> groupOf(const QString &key, const QString &detail)
{
    if (key == u"wrongLanguage")
        return RejectionGroup::language;
    if (key == u"toxicScore") {
        if (detail.isEmpty())
            return std::nullopt;
        const QStringList parts = detail.split(u',', Qt::SkipEmptyParts);
        const QString first = parts.isEmpty() ? QString() : parts.first();
        for (const QStringView word : {u"english", u"language", u"dub", u"foreign"}) {
            if (first.contains(word))
                return RejectionGroup::language;
        }
        return RejectionGroup::quality;
    }
    static const QStringList qualityKeys {u"lowSeed"_s,   u"qualityMismatch"_s, u"tooSmall"_s,
                                          u"weakScore"_s, u"cutoff"_s,          u"negativeScore"_s};
    if (qualityKeys.contains(key))
        return RejectionGroup::quality;
    static const QStringList otherTitleKeys {u"wrongTitle"_s, u"unidentified"_s, u"seasonPack"_s};
    if (otherTitleKeys.contains(key))
        return RejectionGroup::otherTitle;
    return std::nullopt;
}

QString releasesWere(qint64 n, const QString &noun)
{
    return QString::number(n) + u' ' + noun + (n == 1 ? u" was"_s : u"s were"_s) + u" found"_s;
}

} // namespace

QString noIndexerMessage(const std::optional<QString> &title)
{
    return noIndexerPrefix + u" for "_s + title.value_or(u"this title"_s);
}

QString radarrNoneUsableMessage(qint64 found, const QString &reasons)
{
    return u"Radarr found "_s + QString::number(found) + u" release(s), none usable \u2014 "_s
        + reasons;
}

QString radarrNoneQualifiedMessage(qint64 found)
{
    return u"Radarr found "_s + QString::number(found)
        + u" release(s), none passed the quality filter"_s;
}

QString sonarrEvaluatedMessage(qint64 evaluated, const QString &scope, qint64 passed)
{
    return u"Sonarr evaluated "_s + QString::number(evaluated) + u" release(s) for "_s + scope
        + u", "_s + QString::number(passed) + u" passed the quality filter"_s;
}

bool isNoIndexerMessage(const QString &line)
{
    return line.startsWith(noIndexerPrefix);
}

bool isRadarrNoneUsable(const QString &line)
{
    return line.startsWith(u"Radarr found"_s) && line.contains(u"none usable"_s);
}

bool isQualityFilterRejection(const QString &line)
{
    static const QRegularExpression sonarrNonePassed(
        u", 0 passed the quality filter$"_s, QRegularExpression::UseUnicodePropertiesOption);
    return sonarrNonePassed.match(line).hasMatch()
        || line.endsWith(u"none passed the quality filter"_s);
}

bool isAwaitingRelease(const std::optional<QString> &line)
{
    QString trimmed = line.value_or(QString()).trimmed();
    // Removal notices nest; the answer is that of the text behind the last one. Walked in a loop:
    // the lines come back from the backend, nested as deep as they may be.
    for (;;) {
        if (trimmed.isEmpty())
            return true;
        const auto notice = ReleaseDiscardWait::parse(trimmed);
        if (!notice)
            break;
        if (!notice->then)
            return true;
        trimmed = notice->then->trimmed();
    }
    return isNoIndexerMessage(trimmed) || isQualityFilterRejection(trimmed)
        || isRadarrNoneUsable(trimmed);
}

std::optional<Breakdown> breakdown(const QString &line)
{
    if (!isRadarrNoneUsable(line))
        return std::nullopt;
    const std::optional<qint64> found = radarrFoundCount(line);
    if (!found || *found <= 0)
        return std::nullopt;

    static const QRegularExpression reasonPattern(u"(\\w+)=(\\d+)(?: \\(([^)]*)\\))?"_s,
                                                  QRegularExpression::UseUnicodePropertiesOption);
    const QString reasons = line.mid(line.indexOf(u"none usable"_s) + 11);
    std::array<std::optional<qint64>, 3> sums; // indexed by RejectionGroup
    Breakdown result;
    result.found = *found;
    for (auto it = reasonPattern.globalMatch(reasons); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString key = match.captured(1);
        const qint64 count = text::parseInteger(match.capturedView(2)).value_or(0);
        const QString detail = match.captured(3).toLower();
        if (const auto group = groupOf(key, detail)) {
            auto &sum = sums[static_cast<size_t>(*group)];
            sum = saturatingAdd(sum.value_or(0), count);
        }
        if (key == u"lowSeed" || key == u"qualityMismatch")
            result.seedOrQualityRejections = saturatingAdd(result.seedOrQualityRejections, count);
    }
    for (const RejectionGroup group :
         {RejectionGroup::language, RejectionGroup::quality, RejectionGroup::otherTitle}) {
        if (const auto &sum = sums[static_cast<size_t>(group)])
            result.shares.append(Share {group, *sum, *found});
    }
    return result;
}

std::optional<RejectionGroup> dominantGroup(const QString &line)
{
    const std::optional<Breakdown> counts = breakdown(line);
    if (!counts)
        return std::nullopt;
    for (const Share &share : counts->shares) {
        if (isMajority(share.count, counts->found))
            return share.group;
    }
    return std::nullopt;
}

QString seasonScope(const QString &line)
{
    static const QRegularExpression scopePattern(u"\\bfor S(\\d+)(?:E\\d+)?\\b"_s,
                                                 QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = scopePattern.match(line);
    if (!match.hasMatch())
        return {};
    const std::optional<qint64> season = text::parseInteger(match.capturedView(1));
    return season ? u" for season "_s + QString::number(*season) : QString();
}

std::optional<QString> otherReleasesText(const QString &line)
{
    if (!isRadarrNoneUsable(line))
        return std::nullopt;
    const std::optional<qint64> found = radarrFoundCount(line);
    const QString head = found && *found > 0 ? releasesWere(*found, u"other release"_s)
                                             : u"Other releases were found"_s;
    const std::optional<RejectionGroup> group = dominantGroup(line);
    if (group == RejectionGroup::quality)
        return head + u", most below your quality settings"_s;
    if (group == RejectionGroup::otherTitle)
        return head + u", most for a different title"_s;
    if (group == RejectionGroup::language)
        return head + u", most in the wrong language"_s;
    return head + u", but none can be used yet"_s;
}

std::optional<QString> explanation(const QString &line)
{
    if (isNoIndexerMessage(line))
        return u"No releases have been found"_s + seasonScope(line)
            + u" yet. Searching again automatically."_s;
    if (isQualityFilterRejection(line))
        return u"Releases were found"_s + seasonScope(line)
            + u", but none meet your quality settings yet. Searching again automatically."_s;
    if (!isRadarrNoneUsable(line))
        return std::nullopt;

    const std::optional<qint64> found = radarrFoundCount(line);
    const QString head = found ? releasesWere(*found, u"release"_s) : u"Releases were found"_s;
    const std::optional<RejectionGroup> group = dominantGroup(line);
    QString tail = u", but none can be used yet"_s;
    if (group == RejectionGroup::quality)
        tail += u": most are below your quality settings"_s;
    else if (group == RejectionGroup::otherTitle)
        tail += u": most are for a different title"_s;
    else if (group == RejectionGroup::language)
        tail += u": most are in the wrong language"_s;
    return head + tail + u". Searching again automatically."_s;
}

bool allowsBestAvailable(const QString &line)
{
    // The text behind the last removal notice decides (a loop, as in isAwaitingRelease()).
    QString text = line;
    for (auto notice = ReleaseDiscardWait::parse(text); notice && notice->then;
         notice = ReleaseDiscardWait::parse(text))
        text = *notice->then;
    if (isQualityFilterRejection(text))
        return true;
    const std::optional<Breakdown> counts = breakdown(text);
    return counts && isMajority(counts->seedOrQualityRejections, counts->found);
}

} // namespace ReleaseCountReason

namespace SearchTimeout {

bool isTimeoutMessage(const std::optional<QString> &line)
{
    if (ReleaseCountReason::isAwaitingRelease(line))
        return true;
    QString text = line.value_or(QString()).trimmed();
    if (const auto then = ReleaseDiscardWait::thenText(text))
        text = *then;
    return text == message;
}

} // namespace SearchTimeout
} // namespace kivora
