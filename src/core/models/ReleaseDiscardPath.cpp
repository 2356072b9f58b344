#include "core/models/ReleaseDiscardPath.h"

#include "core/Text.h"

#include <QStringList>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

struct PathRow
{
    ReleaseDiscardPath path;
    QStringView raw;
    QStringView userText;
};

constexpr std::array<PathRow, 9> pathRows {{
    {ReleaseDiscardPath::safetyNet, u"safetyNet", u"A release never started, so it was removed."},
    {ReleaseDiscardPath::hashNamed, u"hashNamed",
     u"A release had a scrambled name, so it was removed."},
    {ReleaseDiscardPath::audioDescribed, u"audioDescribed",
     u"A release had narration over the picture, so it was removed."},
    {ReleaseDiscardPath::unimportable, u"unimportable",
     u"A release was found but could not be added to your library, so it was removed."},
    {ReleaseDiscardPath::stalled, u"stalled", u"A release stopped partway, so it was removed."},
    {ReleaseDiscardPath::stalledRegrab, u"stalledRegrab",
     u"The same stalled release was picked up again, so it was removed again."},
    {ReleaseDiscardPath::incomplete, u"incomplete",
     u"A release was taking too long to finish, so it was removed."},
    {ReleaseDiscardPath::falseDownload, u"falseDownload",
     u"Your Mac reported a release as ready, but it never reached your library. Nothing for "
     u"you to do."},
    {ReleaseDiscardPath::stallBudgetSpent, u"stallBudgetSpent",
     u"A release stopped again after several tries, so it was removed."},
}};

const PathRow &rowOf(ReleaseDiscardPath path)
{
    return pathRows[static_cast<size_t>(path)];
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
        for (const PathRow &row : pathRows)
            all.append(row.path);
        return all;
    }();
    return paths;
}

QString toString(ReleaseDiscardPath path)
{
    return rowOf(path).raw.toString();
}

std::optional<ReleaseDiscardPath> releaseDiscardPathFromString(QStringView raw)
{
    for (const PathRow &row : pathRows) {
        if (row.raw == raw)
            return row.path;
    }
    return std::nullopt;
}

QString userText(ReleaseDiscardPath path)
{
    return rowOf(path).userText.toString();
}

QString discardMessage(const QString &service, ReleaseDiscardPath path,
                       const std::optional<QString> &release, bool blocklisted, bool searchAgain)
{
    QStringList lines;
    lines << userText(path) + u' '
            + (searchAgain ? u"Searching again automatically."_s
                           : u"Not searching again on its own."_s);
    lines << u"service: "_s + service;
    lines << u"path: "_s + toString(path);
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
