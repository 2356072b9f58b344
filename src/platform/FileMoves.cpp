#include "platform/FileMoves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

namespace {

int errnoOf(int result)
{
    return result == 0 ? 0 : errno;
}

bool sameInstant(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool exists(const QByteArray &path)
{
    struct stat info
    {
    };
    return ::lstat(path.constData(), &info) == 0 || errno != ENOENT;
}

// A rename within one file system that never replaces. Where the file system refuses the
// no-replace flag (NFS, many FUSE mounts) a hard link does the same job; where links are refused
// too, only a fresh existence check stands between us and a plain rename.
int renameWithinDevice(const QByteArray &from, const QByteArray &to, const FileMoveSteps &steps)
{
    const int renamed = steps.renameNoReplace(from, to);
    if (renamed != EINVAL && renamed != ENOSYS && renamed != EOPNOTSUPP)
        return renamed;
    const int linked = steps.link(from, to);
    if (linked == 0) {
        if (::unlink(from.constData()) == 0)
            return 0;
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    if (linked == EEXIST || linked == ENOENT || linked == EXDEV || linked == ENOSPC
        || linked == EROFS || linked == EACCES || linked == ENAMETOOLONG)
        return linked;
    if (exists(to))
        return EEXIST;
    return errnoOf(::rename(from.constData(), to.constData()));
}

int copyBytes(int in, int out, off_t size)
{
    off_t copied = 0;
    bool kernelCopy = true;
    QByteArray buffer;
    while (copied < size) {
        if (kernelCopy) {
            const ssize_t n =
                ::copy_file_range(in, nullptr, out, nullptr, size_t(size - copied), 0);
            if (n > 0) {
                copied += n;
                continue;
            }
            if (n == 0)
                return EIO; // the source shrank under us
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return errno;
            kernelCopy = false;
            buffer.resize(1 << 20);
        }
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return EIO;
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(out, buffer.constData() + written, size_t(got - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            written += n;
        }
        copied += got;
    }
    return 0;
}

int syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = errnoOf(::fsync(fd));
    ::close(fd);
    return result;
}

QString hiddenNameBeside(const QString &to, const char *prefix)
{
    const QFileInfo target(to);
    return target.dir().filePath(QString::fromLatin1(prefix)
                                 + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                 + u'.' + target.suffix());
}

FileMoveResult failed(int error)
{
    return {FileMoveResult::Outcome::failed, error};
}

FileMoveResult moveAcrossDevices(const QString &fromPath, const QString &toPath,
                                 const FileMoveSteps &steps)
{
    const QByteArray from = QFile::encodeName(fromPath);
    const QByteArray to = QFile::encodeName(toPath);
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return failed(errno);
    struct stat before
    {
    };
    if (::fstat(in, &before) != 0 || !S_ISREG(before.st_mode)) {
        const int error = errno ? errno : EISDIR;
        ::close(in);
        return failed(error);
    }
    if (exists(to)) {
        ::close(in);
        return failed(EEXIST);
    }
    const QByteArray temporary =
        QFile::encodeName(hiddenNameBeside(toPath, incomingTemporaryPrefix));
    const int out = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return failed(error);
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    int error = copyBytes(in, out, before.st_size);
    if (error == 0)
        error = errnoOf(::fchmod(out, before.st_mode & 07777));
    if (error == 0)
        error = errnoOf(::futimens(out, times));
    if (error == 0)
        error = errnoOf(::fsync(out));
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error == 0 && steps.afterCopy)
        steps.afterCopy();

    // A file still being written is no file to move: its copy would be cut short.
    struct stat after
    {
    };
    if (error == 0 && ::fstat(in, &after) == 0
        && (after.st_size != before.st_size || !sameInstant(after.st_mtim, before.st_mtim)))
        error = EBUSY;
    ::close(in);
    if (error == 0)
        error = renameWithinDevice(temporary, to, steps);
    if (error != 0) {
        ::unlink(temporary.constData());
        return failed(error);
    }
    syncFolder(QFile::encodeName(QFileInfo(toPath).absolutePath()));

    // Someone may have removed or replaced the source meanwhile; the copy is whole either way,
    // and only the very file that was copied is removed.
    struct stat now
    {
    };
    if (::lstat(from.constData(), &now) != 0 || now.st_dev != before.st_dev
        || now.st_ino != before.st_ino)
        return {FileMoveResult::Outcome::moved, 0};
    if (::unlink(from.constData()) != 0)
        return {FileMoveResult::Outcome::copiedSourceKept, errno};
    syncFolder(QFile::encodeName(QFileInfo(fromPath).absolutePath()));
    return {FileMoveResult::Outcome::moved, 0};
}

} // namespace

FileMoveSteps FileMoveSteps::system()
{
    FileMoveSteps steps;
    steps.renameNoReplace = [](const QByteArray &from, const QByteArray &to) {
        return errnoOf(
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE));
    };
    steps.link = [](const QByteArray &existing, const QByteArray &newName) {
        return errnoOf(::link(existing.constData(), newName.constData()));
    };
    return steps;
}

QString FileMoveResult::errorText() const
{
    if (error == EBUSY)
        return u"The file changed while it was being copied; it may still be downloading."_s;
    return QString::fromLocal8Bit(std::strerror(error));
}

FileMoveResult moveFileNoReplace(const QString &from, const QString &to, const FileMoveSteps &steps)
{
    const int error = renameWithinDevice(QFile::encodeName(from), QFile::encodeName(to), steps);
    if (error == EXDEV)
        return moveAcrossDevices(from, to, steps);
    if (error != 0)
        return failed(error);
    syncFolder(QFile::encodeName(QFileInfo(to).absolutePath()));
    return {FileMoveResult::Outcome::moved, 0};
}

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity {quint64(info.st_dev), quint64(info.st_ino), quint64(info.st_nlink)};
}

std::optional<bool> folderIsCaseSensitive(const QString &folder)
{
    const QString probe = QDir(folder).filePath(
        QString::fromLatin1(caseTemporaryPrefix)
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower() + u".probe"_s);
    const QByteArray probeName = QFile::encodeName(probe);
    const int fd = ::open(probeName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    const QString flipped = QDir(folder).filePath(QFileInfo(probe).fileName().toUpper());
    const auto original = fileIdentity(probe);
    const auto other = fileIdentity(flipped);
    ::unlink(probeName.constData());
    if (!original)
        return std::nullopt;
    return !(other && *other == *original);
}

int sweepLeftoverTemporaries(const QString &folder, const QDateTime &now)
{
    int swept = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden
                                                             | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(QLatin1String(caseTemporaryPrefix))
            && !name.startsWith(QLatin1String(incomingTemporaryPrefix)))
            continue;
        if (entry.lastModified().secsTo(now) <= 24 * 60 * 60)
            continue;
        if (QFile::moveToTrash(entry.filePath()))
            ++swept;
    }
    return swept;
}

} // namespace kivora::platform
