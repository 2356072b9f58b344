#include "renamer/confirm/EpisodeTitleBackfill.h"

#include "renamer/episodes/EpisodeTitles.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora::EpisodeTitleBackfill {

namespace {

QString trimmedOfBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t'))
        ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<Candidate> candidate(const QUrl &url)
{
    // Case-sensitive on purpose: only our own templates write the marker in upper case, so a
    // lower-case one is a name someone else gave the file.
    static const QRegularExpression pattern(u"^(.+) - S(\\d{1,4})E(\\d{1,4})$"_s);
    const QString fileName = url.fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QRegularExpressionMatch match = pattern.match(base);
    if (!match.hasMatch())
        return std::nullopt;
    const QString show = trimmedOfBlanks(match.captured(1));
    if (show.isEmpty())
        return std::nullopt;
    bool seasonRead = false;
    bool episodeRead = false;
    const int season = match.captured(2).toInt(&seasonRead);
    const int episode = match.captured(3).toInt(&episodeRead);
    if (!seasonRead || !episodeRead)
        return std::nullopt;
    return Candidate {url, show, season, episode};
}

QList<Candidate> candidates(const QList<QUrl> &urls, qsizetype limit)
{
    QList<Candidate> found;
    QSet<QString> seen;
    for (const QUrl &url : urls) {
        if (found.size() >= limit)
            break;
        const std::optional<Candidate> one = candidate(url);
        if (!one)
            continue;
        const QString key = u"%1|%2|%3"_s.arg(one->show.toLower(), QString::number(one->season),
                                              QString::number(one->episode));
        if (seen.contains(key))
            continue;
        seen.insert(key);
        found.append(*one);
    }
    return found;
}

bool isRealEpisodeTitle(const std::optional<QString> &title)
{
    if (!title)
        return false;
    const QString trimmed = title->trimmed();
    return !trimmed.isEmpty() && !isPlaceholderEpisodeTitle(trimmed);
}

} // namespace kivora::EpisodeTitleBackfill
