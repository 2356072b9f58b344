#include "arr/ReleaseFileMatching.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// The lower-case runs of letters and digits of a text; everything else separates.
QStringList tokens(const QString &text)
{
    QStringList pieces;
    QString piece;
    for (const uint unit : text.toUcs4()) {
        const char32_t codePoint = unit;
        if (QChar::isLetterOrNumber(codePoint)) {
            piece += QString::fromUcs4(&codePoint, 1);
        } else if (!piece.isEmpty()) {
            pieces.append(piece.toLower());
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece.toLower());
    return pieces;
}

// The name without its path extension: the last "." of the last path component and what follows.
QString withoutExtension(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= slash)
        return name;
    return name.left(dot);
}

bool isEpisodeToken(const QString &token)
{
    static const QRegularExpression pattern(uR"re(^s\d{1,2}(e\d{1,3})?$|^\d{1,2}x\d{2}$)re"_s);
    return pattern.match(token).hasMatch();
}

bool isYearToken(const QString &token)
{
    static const QRegularExpression pattern(uR"re(^(19|20)\d{2}$)re"_s);
    return pattern.match(token).hasMatch();
}

bool isResolutionToken(const QString &token)
{
    static const QSet<QString> resolutions {u"720p"_s, u"1080p"_s, u"2160p"_s, u"4k"_s, u"480p"_s};
    return resolutions.contains(token);
}

std::optional<QString> releaseGroup(const QString &name)
{
    const QString stem = withoutExtension(name);
    const qsizetype dash = stem.lastIndexOf(u'-');
    if (dash < 0)
        return std::nullopt;
    const QString group = tokens(stem.mid(dash + 1)).join(QString());
    if (group.size() < 3 || group.size() > 12)
        return std::nullopt;
    return group;
}

template<typename Predicate>
qsizetype firstIndex(const QStringList &list, Predicate predicate)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (predicate(list.at(i)))
            return i;
    }
    return -1;
}

bool filmFallbackMatches(const QString &title, const QString &fileName)
{
    const QStringList a = tokens(withoutExtension(title));
    const QStringList b = tokens(withoutExtension(fileName));
    if (firstIndex(a, isEpisodeToken) >= 0 || firstIndex(b, isEpisodeToken) >= 0)
        return false;
    const qsizetype yearA = firstIndex(a, isYearToken);
    const qsizetype yearB = firstIndex(b, isYearToken);
    // A year in first place is the film's own title (1984), not its release year.
    if (yearA <= 0 || yearB <= 0 || yearA != yearB)
        return false;
    if (a.mid(0, yearA + 1) != b.mid(0, yearB + 1))
        return false;
    const qsizetype resolutionA = firstIndex(a, isResolutionToken);
    const qsizetype resolutionB = firstIndex(b, isResolutionToken);
    if (resolutionA < 0 || resolutionB < 0 || a.at(resolutionA) != b.at(resolutionB))
        return false;
    const std::optional<QString> groupA = releaseGroup(title);
    const std::optional<QString> groupB = releaseGroup(fileName);
    if (!groupA || !groupB)
        return true;
    return *groupA == *groupB;
}

} // namespace

bool releaseFileMatchesTitle(const std::optional<QString> &title, const QString &fileName)
{
    const QString normalTitle = tokens(title.value_or(QString())).join(u' ');
    const QString normalFile = tokens(withoutExtension(fileName)).join(u' ');
    if (normalTitle.isEmpty() || normalFile.isEmpty())
        return false;
    if (normalTitle.contains(normalFile) || normalFile.contains(normalTitle))
        return true;
    return filmFallbackMatches(title.value_or(QString()), fileName);
}

QSet<QString> placementDownloadIds(const QList<ReleaseGrab> &records,
                                   const QStringList &placedFileNames,
                                   const QSet<QString> &candidates)
{
    QSet<QString> result;
    for (const ReleaseGrab &record : records) {
        if (!record.downloadId)
            continue;
        const QString id = record.downloadId->toUpper();
        if (!candidates.contains(id) || result.contains(id))
            continue;
        for (const QString &fileName : placedFileNames) {
            if (releaseFileMatchesTitle(record.title, fileName)) {
                result.insert(id);
                break;
            }
        }
    }
    return result;
}

} // namespace kivora
