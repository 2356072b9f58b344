#include "core/models/CopyDetection.h"

#include "core/RenamerVideoExtensions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Season, episode, an optional end episode right after it, then an optional part letter. ASCII
// digits only: the numbers are read as plain decimal.
const QRegularExpression &episodeTagPattern()
{
    static const QRegularExpression pattern(
        u"S([0-9]{1,4})E([0-9]{1,4})(?:-?E([0-9]{1,4}))?([A-Za-z]?)(?![0-9])"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &titleYearPattern()
{
    static const QRegularExpression pattern(u"^(.+?) \\(([0-9]{4})\\)"_s);
    return pattern;
}

std::optional<struct stat> statOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

} // namespace

std::optional<QString> copyKey(const QString &fileName)
{
    const QRegularExpressionMatch episode = episodeTagPattern().match(fileName);
    if (episode.hasMatch()) {
        bool seasonOk = false;
        bool episodeOk = false;
        const int season = episode.captured(1).toInt(&seasonOk);
        const int number = episode.captured(2).toInt(&episodeOk);
        if (seasonOk && episodeOk) {
            QString key = u"%1x%2"_s.arg(QString::number(season), QString::number(number));
            bool endOk = false;
            const int end = episode.captured(3).toInt(&endOk);
            // An end that is not past the start names no second episode.
            if (endOk && end > number)
                key += u"-"_s + QString::number(end);
            return key + episode.captured(4).toUpper();
        }
    }
    const QRegularExpressionMatch film = titleYearPattern().match(fileName);
    if (film.hasMatch())
        return u"film:%1 %2"_s.arg(film.captured(1).toLower(), film.captured(2));
    return std::nullopt;
}

std::optional<QString> findSiblingCopy(const QString &fileName, const QString &folder,
                                       const QString &excluded)
{
    const std::optional<QString> key = copyKey(fileName);
    if (!key)
        return std::nullopt;
    // An unreadable folder lists nothing.
    const QDir dir(folder);
    QStringList names = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end());

    const QString excludedPath = QDir::cleanPath(QFileInfo(excluded).absoluteFilePath());
    for (const QString &name : std::as_const(names)) {
        if (name == fileName || name.startsWith(u'.'))
            continue;
        if (!renamerVideoExtensions().contains(QFileInfo(name).suffix().toLower()))
            continue;
        if (copyKey(name) != key)
            continue;
        const QString path = dir.filePath(name);
        if (QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == excludedPath
            || isSameFileOnDisk(path, excluded))
            continue;
        const std::optional<struct stat> info = statOf(path);
        if (!info || info->st_size <= 0)
            continue;
        return path;
    }
    return std::nullopt;
}

bool isSameFileOnDisk(const QString &first, const QString &second)
{
    const std::optional<struct stat> a = statOf(first);
    const std::optional<struct stat> b = statOf(second);
    return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

} // namespace kivora
