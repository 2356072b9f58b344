#include "core/models/ReleaseDiscardPath.h"

#include "core/text/VisibleText.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

QStringView userTextOf(ReleaseDiscardPath path)
{
    switch (path) {
    case ReleaseDiscardPath::safetyNet:
        return u"A release never started, so it was removed.";
    case ReleaseDiscardPath::hashNamed:
        return u"A release had a scrambled name, so it was removed.";
    case ReleaseDiscardPath::audioDescribed:
        return u"A release had narration over the picture, so it was removed.";
    case ReleaseDiscardPath::unimportable:
        return u"A release was found but could not be added to your library, so it was removed.";
    case ReleaseDiscardPath::stalled:
        return u"A release stopped partway, so it was removed.";
    case ReleaseDiscardPath::stalledRegrab:
        return u"The same stalled release was picked up again, so it was removed again.";
    case ReleaseDiscardPath::incomplete:
        return u"A release was taking too long to finish, so it was removed.";
    case ReleaseDiscardPath::falseDownload:
        return u"Your Mac reported a release as ready, but it never reached your library. "
               u"Nothing for you to do.";
    case ReleaseDiscardPath::stallBudgetSpent:
        return u"A release stopped again after several tries, so it was removed.";
    }
    return {};
}

// Names from indexers and download clients go into one line each of a multi-line message, so
// line breaks become spaces; very long names are cut where a person would see a character end.
QString cleaned(const QString &value)
{
    QString flat = value;
    flat.replace(u'\n', u' ').replace(u'\r', u' ');
    return text::graphemePrefix(flat, 300);
}

QString yesNo(bool value)
{
    return value ? u"yes"_s : u"no"_s;
}

} // namespace

const QList<ReleaseDiscardPath> &allReleaseDiscardPaths()
{
    static const QList<ReleaseDiscardPath> paths = [] {
        QList<ReleaseDiscardPath> all;
        for (const auto &entry : jsonRawValues(ReleaseDiscardPath {}))
            all.append(entry.value);
        return all;
    }();
    return paths;
}

QString userText(ReleaseDiscardPath path)
{
    return userTextOf(path).toString();
}

QString discardMessage(const QString &service, ReleaseDiscardPath path,
                       const std::optional<QString> &release, bool blocklisted, bool searchAgain)
{
    QStringList lines;
    lines << userText(path) + u' '
            + (searchAgain ? u"Searching again automatically."_s
                           : u"Not searching again on its own."_s);
    lines << u"service: "_s + service;
    lines << u"path: "_s + json::rawValue(path);
    if (release && !release->isEmpty())
        lines << u"release: "_s + cleaned(*release);
    lines << u"blocklisted: "_s + yesNo(blocklisted);
    lines << u"searchAgain: "_s + yesNo(searchAgain);
    return lines.join(u'\n');
}

QString releaseGrabbedMessage(const QString &service, const QString &release,
                              const std::optional<QString> &indexer,
                              const std::optional<QString> &quality,
                              const std::optional<qint64> &score)
{
    const QString name = cleaned(release);
    QStringList lines;
    lines << u"A release was picked: "_s + name;
    lines << u"service: "_s + service;
    lines << u"release: "_s + name;
    if (indexer && !indexer->isEmpty())
        lines << u"indexer: "_s + cleaned(*indexer);
    if (quality && !quality->isEmpty())
        lines << u"quality: "_s + cleaned(*quality);
    if (score)
        lines << u"score: "_s + QString::number(*score);
    return lines.join(u'\n');
}

} // namespace kivora
