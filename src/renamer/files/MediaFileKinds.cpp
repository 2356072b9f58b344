#include "renamer/files/MediaFileKinds.h"

#include "platform/FileMoves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora::MediaFileKinds {

namespace {

constexpr qint64 videoTrack = 1;
constexpr qint64 audioTrack = 2;

QString baseName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// Names in the order the file system gives them, hidden ones included.
std::optional<QStringList> listNames(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != u"."_s && name != u".."_s)
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

} // namespace

const QSet<QString> &videoExtensions()
{
    static const QSet<QString> extensions {u"mkv"_s,  u"mp4"_s, u"m4v"_s,  u"avi"_s,
                                           u"mov"_s,  u"ts"_s,  u"m2ts"_s, u"wmv"_s,
                                           u"webm"_s, u"mpg"_s, u"mpeg"_s, u"flv"_s};
    return extensions;
}

const QSet<QString> &sidecarExtensions()
{
    static const QSet<QString> extensions {u"srt"_s, u"ass"_s, u"ssa"_s, u"vtt"_s,
                                           u"sub"_s, u"idx"_s, u"smi"_s, u"sup"_s};
    return extensions;
}

QString extensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

SidecarMoveResult moveSidecars(const QString &from, const QString &to)
{
    SidecarMoveResult result;
    const QString oldFolder = QFileInfo(from).path();
    const QString newFolder = QFileInfo(to).path();
    const QString oldBase = baseName(from);
    const QString newBase = baseName(to);
    const auto names = listNames(oldFolder);
    if (!names)
        return result;
    const QString prefix = oldBase + u'.';
    for (const QString &name : *names) {
        if (!name.startsWith(prefix) || !sidecarExtensions().contains(extensionOf(name)))
            continue;
        const QString source = QDir(oldFolder).filePath(name);
        const QString newName = newBase + name.mid(oldBase.size());
        const QString destination = QDir(newFolder).filePath(newName);
        if (QDir::cleanPath(QFileInfo(source).absoluteFilePath())
            == QDir::cleanPath(QFileInfo(destination).absoluteFilePath()))
            continue;
        // On a folder that ignores case the "existing" name may be this very sidecar: it stays.
        if (platform::fileIdentity(destination))
            continue;
        const platform::FileMoveResult moved = platform::moveFileNoReplace(source, destination);
        if (moved.placed())
            result.moved.append(newName);
        else if (moved.error != EEXIST)
            result.failures.append({name, moved.errorText()});
    }
    return result;
}

TrackSummary trackSummary(const QList<MatroskaTrackParser::TrackInfo> &tracks)
{
    TrackSummary summary;
    bool videoSeen = false;
    for (const auto &track : tracks) {
        if (track.trackType == videoTrack && !videoSeen) {
            videoSeen = true;
            summary.videoWidth = track.pixelWidth;
        } else if (track.trackType == audioTrack) {
            summary.audioLanguages.append(track.language);
        }
    }
    return summary;
}

} // namespace kivora::MediaFileKinds
