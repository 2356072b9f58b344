#include "renamer/files/SafeFileMoves.h"

#include "core/models/CopyDetection.h"
#include "platform/FileMoves.h"
#include "renamer/RenamerError.h"
#include "renamer/files/MediaFileKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}
QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

bool existsAt(const QString &path)
{
    return platform::fileIdentity(path).has_value();
}

QString cleaned(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString temporaryPath(const QString &folder, const char *prefix, const QString &extension)
{
    return QDir(folder).filePath(QString::fromLatin1(prefix)
                                 + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                 + u'.' + extension);
}

QString extensionAsWritten(const QString &path)
{
    const QString name = nameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// The extensions a failed move looks for in the destination folder.
bool isPlacedVideo(const QString &name)
{
    static const QSet<QString> extensions {u"mkv"_s, u"mp4"_s,  u"m4v"_s, u"ts"_s,   u"avi"_s,
                                           u"wmv"_s, u"m2ts"_s, u"mpg"_s, u"mpeg"_s, u"webm"_s};
    return extensions.contains(MediaFileKinds::extensionOf(name));
}

} // namespace

FileOperationError::FileOperationError(QString description, int systemError)
    : m_description(std::move(description))
    , m_systemError(systemError)
    , m_what(m_description.toUtf8())
{ }

FileOperations::~FileOperations() = default;

bool FileOperations::move(const QString &from, const QString &to)
{
    const platform::FileMoveResult result = platform::moveFileNoReplace(from, to);
    if (!result.placed())
        throw FileOperationError(
            u"“%1” could not be moved to “%2”: %3"_s.arg(nameOf(from), to, result.errorText()),
            result.error);
    return result.outcome == platform::FileMoveResult::Outcome::copiedSourceKept;
}

void FileOperations::moveToTrash(const QString &path)
{
    if (!QFile::moveToTrash(path))
        throw FileOperationError(
            u"“%1” could not be moved to the Trash, and it is never deleted outright."_s.arg(
                nameOf(path)));
}

QString KeptIncumbentName::message(const QString &safeAt, const QString &renameTo,
                                   const QString &reason)
{
    return u"The replacement could not be put in place. Your file is safe at '%1' — rename it to "
           u"'%2' to finish. (%3)"_s.arg(safeAt, renameTo, reason);
}

bool CaseOnlyRename::isCaseOnlyChange(const QString &from, const QString &to)
{
    return from != to && nameOf(from).compare(nameOf(to), Qt::CaseInsensitive) == 0
        && isSameFileOnDisk(parentOf(from), parentOf(to)) && isSameFileOnDisk(from, to)
        && platform::folderIsCaseSensitive(parentOf(from)) == false;
}

QString CaseOnlyRename::renameViaTemporaryName(const QString &from, const QString &to,
                                               FileOperations &files)
{
    const QString folder = parentOf(from);
    const QString temporary =
        temporaryPath(folder, platform::caseTemporaryPrefix, extensionAsWritten(to));
    files.move(from, temporary);
    const QString final = QDir(folder).filePath(nameOf(to));
    try {
        files.move(temporary, final);
        return final;
    } catch (const FileOperationError &) {
        try {
            files.move(temporary, from);
        } catch (const FileOperationError &) {
            throw RenamerError::fileNotProcessable(KeptIncumbentName::message(
                temporary, nameOf(to),
                u"the name's letter case could not be changed, and the original name could not "
                u"be restored"_s));
        }
        throw;
    }
}

QString CaseOnlyRename::move(const QString &from, const QString &to, FileOperations &files)
{
    if (nameOf(from) == nameOf(to) || !isSameFileOnDisk(parentOf(from), parentOf(to)))
        return from;
    QString placed;
    if (isCaseOnlyChange(from, to)) {
        placed = renameViaTemporaryName(from, to, files);
    } else {
        if (existsAt(to))
            return from;
        files.move(from, to);
        placed = to;
    }
    MediaFileKinds::moveSidecars(from, placed);
    return placed;
}

QString StagedSwap::replace(const QString &existing, const QString &incoming,
                            const QString &destination, FileOperations &files)
{
    // On a folder that ignores case the "existing copy" can be the incoming file under another
    // spelling; trashing it would lose the only copy.
    if (isSameFileOnDisk(existing, incoming))
        throw RenamerError::fileNotProcessable(
            u"“%1” and “%2” are the same file; nothing was replaced."_s.arg(nameOf(existing),
                                                                            nameOf(incoming)));
    const QString staged = temporaryPath(parentOf(destination), platform::incomingTemporaryPrefix,
                                         extensionAsWritten(destination));
    files.move(incoming, staged);
    try {
        files.moveToTrash(existing);
    } catch (const FileOperationError &) {
        try {
            files.move(staged, incoming);
        } catch (const FileOperationError &) {
            throw RenamerError::fileNotProcessable(KeptIncumbentName::message(
                staged, nameOf(destination),
                u"could not clear the file being replaced, and could not undo the staging "
                u"either"_s));
        }
        throw;
    }
    try {
        files.move(staged, destination);
    } catch (const FileOperationError &error) {
        throw RenamerError::fileNotProcessable(KeptIncumbentName::message(
            staged, nameOf(destination),
            u"the file being replaced was moved to the trash but the new one could not be "
            u"renamed into place: "_s
                + error.description()));
    }
    return destination;
}

std::optional<QString> HardLinkedImport::otherName(const QString &file, const QString &folder)
{
    const auto identity = platform::fileIdentity(file);
    if (!identity || identity->linkCount < 2)
        return std::nullopt;
    QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        const QString candidate = dir.filePath(name);
        if (!name.startsWith(u'.')
            && MediaFileKinds::videoExtensions().contains(MediaFileKinds::extensionOf(name))
            && cleaned(candidate) != cleaned(file) && platform::fileIdentity(candidate) == identity)
            return candidate;
    }
    return std::nullopt;
}

bool ExternalMoveOutcome::fileNameMatchesEpisode(const QString &name, int season, int episode)
{
    const QString lower = name.toLower();
    const QRegularExpression tagged(u"(?<![a-z0-9])s0*%1[ ._]?e0*%2(?![0-9])"_s.arg(
        QString::number(season), QString::number(episode)));
    const QRegularExpression crossed(
        u"(?<![0-9])0*%1x0*%2(?![0-9])"_s.arg(QString::number(season), QString::number(episode)));
    return tagged.match(lower).hasMatch() || crossed.match(lower).hasMatch();
}

bool ExternalMoveOutcome::isRecentlyModified(const QString &path, const QDateTime &now)
{
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    return info.exists() && modified.isValid() && modified.msecsTo(now) < 600 * 1000;
}

ExternalMoveOutcome ExternalMoveOutcome::decide(const QString &source, const QString &destination,
                                                std::optional<int> season,
                                                std::optional<int> episode, const QDateTime &now)
{
    if (existsAt(source))
        return {Kind::sourceStillPresent, {}};
    if (existsAt(destination))
        return {Kind::landed, destination};
    const QDir folder(parentOf(destination));
    QStringList videos;
    for (const QString &name :
         folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort))
        if (isPlacedVideo(name))
            videos.append(folder.filePath(name));
    auto verdict = [&](const QString &path) {
        return isRecentlyModified(path, now) ? ExternalMoveOutcome {Kind::landed, path}
                                             : ExternalMoveOutcome {Kind::vanished, {}};
    };
    if (!season || !episode)
        return videos.size() == 1 ? verdict(videos.first()) : ExternalMoveOutcome {};
    for (const QString &path : videos)
        if (fileNameMatchesEpisode(nameOf(path), *season, *episode))
            return verdict(path);
    return {};
}

} // namespace kivora
