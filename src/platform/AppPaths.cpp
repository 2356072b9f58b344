#include "platform/AppPaths.h"

#include "platform/TestHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform::AppPaths {

namespace {

// The application name is fixed here rather than read from QCoreApplication so that paths do not
// depend on which executable (the app, a test, a tool) asks.
const QString kAppFolder = u"Kivora"_s;
const QString kTestHostFolder = u"Kivora.TestHost"_s;
constexpr qint64 kStaleAfterSeconds = 86400;

QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

// Cleans each test-host root once per process: later look-ups must not delete what this run wrote.
void cleanTestHostRootOnce(const QString &root)
{
    static QMutex mutex;
    static QSet<QString> cleaned;
    const QMutexLocker lock(&mutex);
    if (cleaned.contains(root))
        return;
    cleaned.insert(root);
    removeStaleTestHostFolders(root, QCoreApplication::applicationPid(),
                               QDateTime::currentDateTimeUtc());
}

QString under(QStandardPaths::StandardLocation base)
{
    const QString root = QStandardPaths::writableLocation(base) + u'/' + kAppFolder;
    if (!isTestHost())
        return ensured(root);
    cleanTestHostRootOnce(root);
    return ensured(root + u'/' + kTestHostFolder + u'/'
                   + QString::number(QCoreApplication::applicationPid()));
}

std::optional<qint32> processIdFromName(const QString &name)
{
    const QByteArray bytes = name.toLatin1();
    qint32 pid = 0;
    const auto [end, error] = std::from_chars(bytes.begin(), bytes.end(), pid);
    if (error != std::errc() || end != bytes.end() || name.isEmpty())
        return std::nullopt;
    return pid;
}

bool processIsGone(qint32 pid)
{
    // Signal 0 only asks; a process this user may not signal (EPERM) still exists.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

QString applicationSupport()
{
    return under(QStandardPaths::GenericDataLocation);
}

QString caches()
{
    return under(QStandardPaths::GenericCacheLocation);
}

QString config()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'
                   + kAppFolder);
}

QString applicationSupportSubfolder(const QString &name)
{
    return ensured(applicationSupport() + u'/' + name);
}

void removeStaleTestHostFolders(const QString &root, qint64 ownPid, const QDateTime &now)
{
    const QDir folder(root + u'/' + kTestHostFolder);
    if (!folder.exists())
        return;
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const std::optional<qint32> pid = processIdFromName(entry.fileName());
        // Zero and negative numbers name process groups for kill(), not a process.
        if (!pid || *pid <= 0)
            continue;
        bool remove = *pid == ownPid;
        if (!remove && processIsGone(*pid)) {
            const QDateTime modified = entry.lastModified();
            remove = !modified.isValid() || modified.secsTo(now) > kStaleAfterSeconds;
        }
        if (!remove)
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

} // namespace kivora::platform::AppPaths
