#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

namespace kivora {

// A file operation that did not happen, with the text shown to the user and, when a system call
// failed, its errno value: callers tell failures apart by that code, never by the text.
class FileOperationError : public std::exception
{
public:
    explicit FileOperationError(QString description, int systemError = 0);
    const QString &description() const { return m_description; }
    // 0 when no system call gave the failure.
    int systemError() const { return m_systemError; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    int m_systemError = 0;
    QByteArray m_what;
};

// The file operations placing files stands on. Tests derive from it to make a chosen step fail.
class FileOperations
{
public:
    virtual ~FileOperations();
    // Moves a file without ever replacing one; throws FileOperationError. True when the file was
    // copied to another file system and its source could not be removed.
    virtual bool move(const QString &from, const QString &to);
    // Hands the file to the Trash; throws FileOperationError where no Trash can take it, so that
    // nothing is ever deleted outright.
    virtual void moveToTrash(const QString &path);
};

namespace KeptIncumbentName {
// Tells the user where their file was left and which name finishes the job.
QString message(const QString &safeAt, const QString &renameTo, const QString &reason);
} // namespace KeptIncumbentName

namespace CaseOnlyRename {
// True when `to` is `from` with another letter case, on a folder that ignores case.
bool isCaseOnlyChange(const QString &from, const QString &to);
// Renames through a hidden name, as a folder that ignores case takes a case change as a no-op.
QString renameViaTemporaryName(const QString &from, const QString &to, FileOperations &files);
// Gives a kept file another name within its folder, with its sidecars; never replaces anything
// and never leaves the folder. Returns where the file is afterwards.
QString move(const QString &from, const QString &to, FileOperations &files);
} // namespace CaseOnlyRename

namespace StagedSwap {
// Puts `incoming` at `destination` in place of `existing`, which goes to the Trash. The incoming
// file waits under a hidden name until the old one is gone; returns `destination`.
QString replace(const QString &existing, const QString &incoming, const QString &destination,
                FileOperations &files);
} // namespace StagedSwap

namespace HardLinkedImport {
// Another name of `file` inside `folder` (a hard link: a visible video file), the first by name.
std::optional<QString> otherName(const QString &file, const QString &folder);
} // namespace HardLinkedImport

// Where a file is after a move of it failed.
struct ExternalMoveOutcome
{
    enum class Kind { landed, vanished, sourceStillPresent };
    Kind kind = Kind::vanished;
    QString landedAt;

    bool operator==(const ExternalMoveOutcome &) const = default;

    static ExternalMoveOutcome decide(const QString &source, const QString &destination,
                                      std::optional<int> season, std::optional<int> episode,
                                      const QDateTime &now = QDateTime::currentDateTimeUtc());
    static bool fileNameMatchesEpisode(const QString &name, int season, int episode);
    static bool isRecentlyModified(const QString &path, const QDateTime &now);
};

} // namespace kivora
