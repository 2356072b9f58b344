#include "core/models/StatusExplanation.h"

#include "core/models/CalendarDay.h"
#include "core/models/ReleaseCountReason.h"
#include "core/models/ReleaseDiscardWait.h"
#include "core/models/WatchlistItem.h"
#include "core/text/StrictParsing.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// The text between a fixed beginning and end, when the line has both and they do not overlap.
std::optional<QStringView> between(const QString &line, QStringView prefix, QStringView suffix)
{
    if (!line.startsWith(prefix) || !line.endsWith(suffix)
        || line.size() < prefix.size() + suffix.size())
        return std::nullopt;
    return QStringView(line).mid(prefix.size(), line.size() - prefix.size() - suffix.size());
}

// Lines that name a service and then say what is wrong with it ("Radarr could not be reached"):
// the service's name followed by `meaning`, when the line has the ending and names a service.
std::optional<QString> explainServiceLine(const QString &line, QStringView ending,
                                          const QString &meaning)
{
    if (!line.endsWith(ending) || line.size() == ending.size())
        return std::nullopt;
    return line.chopped(ending.size()) + meaning;
}

std::optional<qint64> positiveCountBetween(const QString &line, QStringView prefix,
                                           QStringView suffix)
{
    const std::optional<QStringView> middle = between(line, prefix, suffix);
    if (!middle)
        return std::nullopt;
    const std::optional<qint64> n = text::parseInteger(*middle);
    if (!n || *n <= 0)
        return std::nullopt;
    return n;
}

const QString stoppedAfter = u"Stopped after "_s;
const QString requestAgain = u"Request it again to look for new releases."_s;

QString dayWhenLater(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date || *date <= now)
        return {};
    return CalendarDay::string(*date);
}

} // namespace

namespace StallExhaustedWait {
const QString suffix = u" stalled download attempt(s)"_s;

QString message(qint64 attempts)
{
    return stoppedAfter + QString::number(attempts) + suffix;
}

std::optional<QString> explanation(const QString &line)
{
    const std::optional<qint64> n = positiveCountBetween(line, stoppedAfter, suffix);
    if (!n)
        return std::nullopt;
    return (*n == 1 ? u"The release"_s : u"All "_s + QString::number(*n) + u" releases"_s)
        + u" found for this stalled part-way, so the app stopped trying. "_s + requestAgain;
}
} // namespace StallExhaustedWait

namespace UnimportableExhaustedWait {
const QString suffix = u" release(s) that could not be imported"_s;

QString message(qint64 releases)
{
    return stoppedAfter + QString::number(releases) + suffix;
}

std::optional<QString> explanation(const QString &line)
{
    const std::optional<qint64> n = positiveCountBetween(line, stoppedAfter, suffix);
    if (!n)
        return std::nullopt;
    return (*n == 1 ? u"The release"_s : u"Every release"_s)
        + u" found for this came down in a form the app could not use, so it stopped "
          u"trying. "_s
        + requestAgain;
}
} // namespace UnimportableExhaustedWait

namespace ArrUnreachableWait {
const QString suffix = u" could not be reached"_s;

QString message(const QString &app)
{
    return app + suffix;
}

std::optional<QString> explanation(const QString &line)
{
    return explainServiceLine(line, suffix,
                              u" could not be reached, so this could not be requested yet. "
                              u"Trying again automatically."_s);
}
} // namespace ArrUnreachableWait

namespace DownloadClientWait {
const QString suffix = u" cannot reach its download client"_s;

QString message(const QString &app)
{
    return app + suffix;
}

std::optional<QString> explanation(const QString &line)
{
    return explainServiceLine(line, suffix,
                              u" found a release but cannot reach the app that fetches it, so "
                              u"nothing is arriving right now. This clears itself as soon as "
                              u"that connection is back."_s);
}
} // namespace DownloadClientWait

namespace DownloadFailure {
QString releaseFailedText(qint64 attempts)
{
    return u"Release failed after "_s + QString::number(attempts) + u" attempt(s)"_s;
}

std::optional<QString> explanation(const QString &line)
{
    static const QRegularExpression pattern(u"(?:Release|Download) failed after (\\d+) attempt"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<qint64> n = text::parseInteger(match.capturedView(1));
    if (!n)
        return std::nullopt;
    return (*n == 1 ? u"The release"_s : u"All "_s + QString::number(*n) + u" releases"_s)
        + u" for this title failed. It will be tried again automatically."_s;
}
} // namespace DownloadFailure

namespace ReleaseWait {
const QString notReleased = u"Not released yet"_s;
const QString notAired = u"Not aired yet"_s;
const QString expectedPrefix = u"Not released yet, expected "_s;
const QString firstEpisodePrefix = u"Not aired yet, first episode "_s;

QString notReleasedMessage(const std::optional<QDateTime> &expected, const QDateTime &now)
{
    const QString day = dayWhenLater(expected, now);
    return day.isEmpty() ? notReleased : expectedPrefix + day;
}

QString notAiredMessage(const std::optional<QDateTime> &firstAirDate, const QDateTime &now)
{
    const QString day = dayWhenLater(firstAirDate, now);
    return day.isEmpty() ? notAired : firstEpisodePrefix + day;
}

bool isReleaseWait(const std::optional<QString> &line)
{
    return line
        && (*line == notReleased || *line == notAired || line->startsWith(expectedPrefix)
            || line->startsWith(firstEpisodePrefix));
}

std::optional<QString> explanation(const QString &line, const QLocale &locale)
{
    if (line == notReleased)
        return u"Not out for home viewing yet. It will be picked up once it is released."_s;
    if (line == notAired)
        return u"This show has not aired yet. Episodes will be picked up after they air."_s;
    if (line.startsWith(expectedPrefix)) {
        if (const auto day = CalendarDay::displayText(line.mid(expectedPrefix.size()), locale))
            return u"Not out for home viewing yet. It is expected around "_s + *day
                + u" and will be picked up then."_s;
    }
    if (line.startsWith(firstEpisodePrefix)) {
        if (const auto day = CalendarDay::displayText(line.mid(firstEpisodePrefix.size()), locale))
            return u"This show has not aired yet. The first episode airs "_s + *day
                + u" and will be picked up after that."_s;
    }
    return std::nullopt;
}
} // namespace ReleaseWait

namespace SeederWait {
QString message(qint64 usable, qint64 found, const std::optional<QString> &scope,
                qint64 minimumSeeders)
{
    // An empty scope would make a line that reads " for  are usable" and that no reader knows.
    const QString scoped = scope && !scope->isEmpty() ? u" for "_s + *scope : QString();
    return QString::number(usable) + u" of "_s + QString::number(found) + u" release(s)"_s + scoped
        + u" are usable, but none have at least "_s + QString::number(minimumSeeders)
        + u" seeder(s)"_s;
}

std::optional<QString> explanation(const QString &line)
{
    static const QRegularExpression pattern(
        u"^(\\d+) of (\\d+) release\\(s\\)(?: for S(\\d+)(?:E\\d+)?)? are usable, but none "
        u"have at least (\\d+) seeder\\(s\\)$"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<qint64> minimum = text::parseInteger(match.capturedView(4));
    if (!minimum)
        return std::nullopt;
    const std::optional<qint64> season = text::parseInteger(match.capturedView(3));
    const QString seasonText = season ? u" for season "_s + QString::number(*season) : QString();
    const QString needed =
        *minimum == 1 ? u"1 seeder"_s : QString::number(*minimum) + u" seeders"_s;
    return u"Copies were found"_s + seasonText + u", but not enough people are sharing them yet ("_s
        + needed
        + u" needed). It will be picked up when a better-shared release appears, or when the "
          u"minimum is lowered in the Mac's settings."_s;
}
} // namespace SeederWait

namespace LanguageWait {
QString message(qint64 matching, qint64 found)
{
    return QString::number(matching) + u" of "_s + QString::number(found)
        + u" release(s) are for this title, but none have audio in your preferred language"_s;
}

std::optional<QString> explanation(const QString &line)
{
    static const QRegularExpression pattern(
        u"^\\d+ of \\d+ release\\(s\\) are for this title, but none have audio in your "
        u"preferred language$"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    if (!pattern.match(line).hasMatch())
        return std::nullopt;
    return u"Copies were found, but none have audio in your preferred language yet. It will be "
           u"picked up when one appears."_s;
}
} // namespace LanguageWait

namespace AnimePreferenceWait {
QString message(qint64 usable, qint64 found, const QString &scope, const QString &preference)
{
    return QString::number(usable) + u" of "_s + QString::number(found) + u" release(s) for "_s
        + scope + u" are usable, but none are "_s + preference + u" \u2014 waiting for a "_s
        + preference + u" release"_s;
}

std::optional<QString> explanation(const QString &line)
{
    static const QRegularExpression pattern(
        u"^(\\d+) of (\\d+) release\\(s\\)(?: for S\\d+(?:E\\d+)?)? are usable, but none are "
        u"(\\w+)"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    if (!pattern.match(line).hasMatch())
        return std::nullopt;
    return u"Copies were found"_s + ReleaseCountReason::seasonScope(line)
        + u", but none match your audio preference yet. It will be picked up automatically "
          u"when a matching release appears."_s;
}
} // namespace AnimePreferenceWait

std::optional<QString> WatchlistItem::statusExplanation(const QLocale &locale,
                                                        const QDateTime &now) const
{
    return explanation(errorMessage, status, locale, now);
}

std::optional<QString> WatchlistItem::explanation(const std::optional<QString> &message,
                                                  WatchlistStatus status, const QLocale &locale,
                                                  const QDateTime &now)
{
    const QString line = message.value_or(QString()).trimmed();
    if (line.isEmpty()) {
        if (status == WatchlistStatus::failed)
            return u"Something went wrong with this release. It will be tried again."_s;
        return std::nullopt;
    }
    switch (status) {
    case WatchlistStatus::watchlist:
        if (line == NoMediaServerWait::message)
            return u"No media server is connected yet, so nothing can pick up a release for "
                   u"this. Set up the Mac app, or ask whoever runs your household to."_s;
        return std::nullopt;
    case WatchlistStatus::failed:
        return explainMessage(line, locale, now).value_or(line);
    case WatchlistStatus::requested:
        return explainMessage(line, locale, now);
    default:
        return std::nullopt;
    }
}

std::optional<QString> WatchlistItem::explainMessage(const QString &message, const QLocale &locale,
                                                     const QDateTime &now)
{
    if (auto text = StallExhaustedWait::explanation(message))
        return text;
    if (auto text = UnimportableExhaustedWait::explanation(message))
        return text;
    const auto explainThen = [&](const QString &then) {
        return explainMessage(then, locale, now);
    };
    if (auto text = ReleaseDiscardWait::explanation(message, now, explainThen))
        return text;
    if (auto text = ReleaseWait::explanation(message, locale))
        return text;
    if (message == SearchTimeout::message)
        return u"The last search for this title took too long. Searching again automatically."_s;
    if (message == RevertCycleWait::message)
        return u"The last few releases for this title did not arrive. Trying again later."_s;
    for (const auto explain :
         {&DownloadFailure::explanation, &ArrUnreachableWait::explanation,
          &DownloadClientWait::explanation, &SeederWait::explanation, &LanguageWait::explanation,
          &AnimePreferenceWait::explanation, &ReleaseCountReason::explanation}) {
        if (auto text = explain(message))
            return text;
    }
    return std::nullopt;
}

} // namespace kivora
