#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace kivora::platform {

// The system calls a move is built from, so that a test can stand in for a file system that
// refuses one of them. Each returns 0 or an errno value.
struct FileMoveSteps
{
    std::function<int(const QByteArray &from, const QByteArray &to)> renameNoReplace;
    std::function<int(const QByteArray &existing, const QByteArray &newName)> link;
    // Runs after a cross-device copy is written and before the source is checked again.
    std::function<void()> afterCopy;

    static FileMoveSteps system();
};

struct FileMoveResult
{
    enum class Outcome {
        moved,
        // Copied to another file system and placed, but the source could not be removed.
        copiedSourceKept,
        failed,
    };
    Outcome outcome = Outcome::failed;
    // errno of the failure (EEXIST when the destination is taken, EBUSY when the source changed
    // while it was copied).
    int error = 0;

    bool placed() const { return outcome != Outcome::failed; }
    QString errorText() const;
};

// Moves the file `from` to `to` without ever replacing anything at `to`. On one file system it is
// a rename that refuses an existing destination; across file systems the file is copied to a
// hidden name beside `to`, flushed, checked against the source and only then put in place and the
// source removed. Whatever fails, the file stays at `from` or lies whole at `to`.
FileMoveResult moveFileNoReplace(const QString &from, const QString &to,
                                 const FileMoveSteps &steps = FileMoveSteps::system());

// Device and inode of what is at `path` (links not followed), or nothing when it cannot be read.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    quint64 linkCount = 0;
    bool operator==(const FileIdentity &other) const
    {
        return device == other.device && inode == other.inode;
    }
};
std::optional<FileIdentity> fileIdentity(const QString &path);

// Whether names in `folder` that differ only in letter case are different files, found by
// creating a hidden file there and looking it up under its other case. Nothing when the folder
// cannot be written.
std::optional<bool> folderIsCaseSensitive(const QString &folder);

// The prefixes of the hidden names a move or a rename works under while it runs.
inline constexpr char caseTemporaryPrefix[] = ".kivo-case-";
inline constexpr char incomingTemporaryPrefix[] = ".kivo-incoming-";
// The prefix of a rejected release set aside in its own folder when the Trash refuses it:
// ".kivo-rejected-<UUID>-<former name>". It is the user's to recover, so it is never swept, and
// no scan counts it as media.
inline constexpr char rejectedFilePrefix[] = ".kivo-rejected-";

// Hands to the Trash the working files a crash left in `folder` (one level) that were last
// changed more than a day before `now`; gives how many went. They may hold a user's only copy,
// so they are never deleted outright, and one the Trash refuses stays.
int sweepLeftoverTemporaries(const QString &folder, const QDateTime &now);

} // namespace kivora::platform
