#include "core/models/ReleaseDiscardWait.h"

#include "core/models/ReleaseCountReason.h"
#include "core/text/StrictParsing.h"

#include <QStringList>
#include <QTimeZone>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivora::ReleaseDiscardWait {
namespace {

const QString markerPrefix = u"Release removed: "_s;
const QString atSeparator = u"; at "_s;
const QString thenSeparator = u"; then: "_s;

// Seconds since 1970 to a date, for times a date can hold to the millisecond.
std::optional<QDateTime> dateFromUnixSeconds(double seconds)
{
    constexpr double limit = 1e14; // about three million years; keeps milliseconds in 64 bits
    if (!(std::fabs(seconds) < limit))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), QTimeZone::utc());
}

bool isFresh(const Marker &notice, const QDateTime &now)
{
    return notice.at.msecsTo(now) < freshSeconds * 1000;
}

} // namespace

QString marker(ReleaseDiscardPath path, const QDateTime &at, const std::optional<QString> &then)
{
    // Integer division truncates towards zero, also for times before 1970.
    const qint64 seconds = at.toMSecsSinceEpoch() / 1000;
    QString line = markerPrefix + json::rawValue(path) + atSeparator + QString::number(seconds);
    if (then && !then->isEmpty())
        line += thenSeparator + *then;
    return line;
}

std::optional<Marker> parse(const QString &line)
{
    if (line.size() > maxLineLength || !line.startsWith(markerPrefix))
        return std::nullopt;
    const QStringView rest = QStringView(line).mid(markerPrefix.size());
    const qsizetype atIndex = rest.indexOf(atSeparator);
    if (atIndex < 0)
        return std::nullopt;
    const std::optional<ReleaseDiscardPath> path =
        json::fromRawValue<ReleaseDiscardPath>(rest.left(atIndex));
    if (!path)
        return std::nullopt;
    const QStringView afterAt = rest.mid(atIndex + atSeparator.size());
    const qsizetype thenIndex = afterAt.indexOf(thenSeparator);
    const QStringView timeText = thenIndex < 0 ? afterAt : afterAt.left(thenIndex);
    const std::optional<double> seconds = text::parseFiniteDouble(timeText);
    if (!seconds)
        return std::nullopt;
    const std::optional<QDateTime> at = dateFromUnixSeconds(*seconds);
    if (!at)
        return std::nullopt;
    Marker parsed {*path, *at, std::nullopt};
    if (thenIndex >= 0)
        parsed.then = afterAt.mid(thenIndex + thenSeparator.size()).toString();
    return parsed;
}

std::optional<QString> thenText(const QString &line)
{
    const std::optional<Marker> parsed = parse(line);
    return parsed ? parsed->then : std::nullopt;
}

QString carryForward(const std::optional<QString> &previous, const QString &newLine,
                     const QDateTime &now)
{
    if (parse(newLine) || !previous)
        return newLine;
    const std::optional<Marker> notice = parse(*previous);
    if (!notice || !isFresh(*notice, now))
        return newLine;
    return marker(notice->path, notice->at, newLine);
}

std::optional<QString>
explanation(const QString &line, const QDateTime &now,
            const std::function<std::optional<QString>(const QString &)> &explainThen)
{
    std::optional<Marker> notice = parse(line);
    if (!notice)
        return std::nullopt;
    // Notices may follow notices. They are walked in a loop, not by recursion, so no depth of
    // nesting can exhaust the stack. A fresh notice puts its removal in front of whatever
    // explains the rest; an old one lets the rest speak for itself.
    QStringList removals;
    std::optional<QString> rest;
    for (;;) {
        const bool fresh = isFresh(*notice, now);
        if (!notice->then) {
            rest = fresh ? userText(notice->path) + u" Searching again automatically."_s
                         : u"Searching for another release automatically."_s;
            break;
        }
        const QString then = *notice->then;
        if (fresh) {
            if (const auto others = ReleaseCountReason::otherReleasesText(then)) {
                rest =
                    userText(notice->path) + u' ' + *others + u". Searching again automatically."_s;
                break;
            }
            removals.append(userText(notice->path));
        }
        notice = parse(then);
        if (!notice) {
            rest = explainThen(then);
            break;
        }
    }
    if (!rest) {
        // Nothing explains what follows the innermost fresh removal: it stands on its own.
        if (removals.isEmpty())
            return std::nullopt;
        rest = removals.takeLast() + u" Searching again automatically."_s;
    }
    removals.append(*rest);
    return removals.join(u' ');
}

} // namespace kivora::ReleaseDiscardWait
