#include "arr/DownloadFileSniffing.h"

#include "platform/FileMoves.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

constexpr qint64 headerLength = 16;
constexpr qsizetype mostScannedFiles = 200;

const QSet<QString> &executableExtensions()
{
    static const QSet<QString> extensions {
        u"exe"_s, u"scr"_s, u"bat"_s, u"cmd"_s, u"com"_s, u"msi"_s, u"lnk"_s,
        u"vbs"_s, u"js"_s,  u"ps1"_s, u"jar"_s, u"apk"_s, u"pkg"_s, u"dmg"_s,
    };
    return extensions;
}

const QSet<QString> &videoExtensions()
{
    static const QSet<QString> extensions {
        u"mkv"_s,  u"mp4"_s, u"m4v"_s,  u"avi"_s, u"mov"_s,  u"ts"_s,
        u"m2ts"_s, u"wmv"_s, u"webm"_s, u"mpg"_s, u"mpeg"_s, u"flv"_s,
    };
    return extensions;
}

QString lowerExtension(const QString &name)
{
    return QFileInfo(name).suffix().toLower();
}

// A rejected release set aside in its folder keeps its extension but is no video to count.
bool hasVideoExtension(const QString &name)
{
    return videoExtensions().contains(lowerExtension(name))
        && !QFileInfo(name).fileName().startsWith(QLatin1String(platform::rejectedFilePrefix));
}

QByteArray readHeader(QFile &file)
{
    const QByteArray header = file.read(headerLength);
    file.close();
    return header;
}

// A file named like a video is one unless its first bytes say it is a program; a file that cannot
// be opened is taken on its name.
bool isRealVideo(const QString &path)
{
    if (!hasVideoExtension(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return !isExecutableFile(QFileInfo(path).fileName(), readHeader(file));
}

// Every file below a folder, symbolic links to folders not followed so a loop ends the walk.
QDirIterator filesBelow(const QString &folder)
{
    return QDirIterator(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
}

bool folderCanBeListed(const QString &folder)
{
    return QDir(folder).isReadable();
}

} // namespace

std::optional<QList<ScannedDownloadFile>> scanDownloadFiles(const std::optional<QString> &path)
{
    if (!path || path->isEmpty())
        return std::nullopt;
    const QFileInfo info(*path);
    if (!info.exists())
        return std::nullopt;
    QStringList paths;
    if (info.isDir()) {
        if (!folderCanBeListed(*path))
            return std::nullopt;
        QDirIterator it = filesBelow(*path);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            if (entry.exists() && !entry.isDir())
                paths.append(entry.filePath());
            if (paths.size() > mostScannedFiles)
                return std::nullopt;
        }
    } else {
        paths.append(*path);
    }
    QList<ScannedDownloadFile> files;
    for (const QString &filePath : std::as_const(paths)) {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        files.append({QFileInfo(filePath).fileName(), readHeader(file)});
    }
    return files;
}

bool isExecutableFile(const QString &name, const QByteArray &header)
{
    if (executableExtensions().contains(lowerExtension(name)))
        return true;
    if (header.startsWith("\x4D\x5A") || header.startsWith("\x7F\x45\x4C\x46"))
        return true;
    if (header.size() < 4)
        return false;
    static const QList<QByteArray> machOSignatures {
        QByteArray("\xFE\xED\xFA\xCE", 4), QByteArray("\xFE\xED\xFA\xCF", 4),
        QByteArray("\xCE\xFA\xED\xFE", 4), QByteArray("\xCF\xFA\xED\xFE", 4),
        QByteArray("\xCA\xFE\xBA\xBE", 4),
    };
    return machOSignatures.contains(header.first(4));
}

std::optional<QString> firstExecutableFile(const QList<ScannedDownloadFile> &files)
{
    for (const ScannedDownloadFile &file : files) {
        if (hasVideoExtension(file.name) && !isExecutableFile(file.name, file.header))
            return std::nullopt;
    }
    for (const ScannedDownloadFile &file : files) {
        if (isExecutableFile(file.name, file.header))
            return file.name;
    }
    return std::nullopt;
}

std::optional<bool> downloadHoldsVideo(const std::optional<QString> &path)
{
    if (!path || path->isEmpty())
        return false;
    const QFileInfo info(*path);
    if (!info.exists())
        return false;
    if (!info.isDir())
        return isRealVideo(*path);
    if (!folderCanBeListed(*path))
        return std::nullopt;
    QDirIterator it = filesBelow(*path);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.exists() && !entry.isDir() && isRealVideo(entry.filePath()))
            return true;
    }
    return false;
}

} // namespace kivora
