#include "core/GenericFileCache.h"

#include "core/AppLogger.h"
#include "core/text/FileNames.h"
#include "platform/AppPaths.h"
#include "platform/FileAside.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <qcoro/qcorotask.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Deliberately outside "kivora.*": a failed immediate save goes to the system log only, never into
// the application's own log file.
Q_LOGGING_CATEGORY(lcFileCacheSystem, "filecache.system")

namespace kivora {
namespace {

constexpr std::chrono::milliseconds kSaveDebounce = 150ms;

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

// Holds the path, not the cache, so a cache released meanwhile does not stop the write.
QCoro::Task<> writeAfterPause(platform::Clock *clock, platform::CancellationToken token,
                              QString path, std::function<std::optional<QByteArray>()> encode)
{
    const bool slept = co_await clock->sleep(kSaveDebounce, token);
    if (!slept || token.isCancelled())
        co_return;
    if (const std::optional<QByteArray> bytes = encode())
        writeAtomically(path, *bytes, nullptr);
}

} // namespace

GenericFileCacheFile::GenericFileCacheFile(const QString &fileName, platform::Clock &clock,
                                           platform::UserDefaults &defaults)
    // File names may carry an outside identifier (a server's id): made into one plain file name
    // first, so none can reach outside the data folder.
    : m_filePath(QDir(platform::AppPaths::applicationSupport()).filePath(sanitizedFileName(fileName)))
    , m_clock(clock)
    , m_defaults(defaults)
{ }

std::optional<QByteArray> GenericFileCacheFile::read() const
{
    QFile file(m_filePath);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        setAsideUnreadable(file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

void GenericFileCacheFile::setAsideUnreadable(const QString &reason) const
{
    const QString name = QFileInfo(m_filePath).fileName();
    if (const std::optional<QString> target = platform::moveFileAside(m_filePath)) {
        AppLogger::shared().warning(u"GenericFileCache: could not read '%1' (%2); moved it to '%3'"_s
                                        .arg(name, reason, QFileInfo(*target).fileName()));
        return;
    }
    m_writesBlocked = true;
    AppLogger::shared().error(u"GenericFileCache: could not read '%1' (%2) nor move it aside; "
                              u"it will not be overwritten"_s.arg(name, reason));
}

void GenericFileCacheFile::cancelPendingSave()
{
    if (m_pendingSave) {
        m_pendingSave->cancel();
        m_pendingSave.reset();
    }
}

void GenericFileCacheFile::saveDebounced(std::function<std::optional<QByteArray>()> encode)
{
    cancelPendingSave();
    if (m_writesBlocked)
        return;
    m_pendingSave = std::make_unique<platform::CancellationSource>();
    writeAfterPause(&m_clock, m_pendingSave->token(), m_filePath, std::move(encode));
}

void GenericFileCacheFile::saveImmediately(const std::optional<QByteArray> &bytes,
                                           const QString &encodeError)
{
    cancelPendingSave();
    if (m_writesBlocked)
        return;
    QString error = encodeError;
    if (bytes && writeAtomically(m_filePath, *bytes, &error))
        return;
    qCWarning(lcFileCacheSystem, "GenericFileCache: saveImmediately failed for %s: %s",
              qUtf8Printable(QFileInfo(m_filePath).fileName()), qUtf8Printable(error));
}

void GenericFileCacheFile::removeFile() const
{
    QFile::remove(m_filePath);
}

void GenericFileCacheFile::migrateFromUserDefaults(const QString &key)
{
    const std::optional<QByteArray> data = m_defaults.dataValue(key);
    if (!data)
        return;
    QString error;
    if (writeAtomically(m_filePath, *data, &error)) {
        m_defaults.remove(key);
        return;
    }
    AppLogger::shared().warning(u"GenericFileCache: migration write failed for '%1' — keeping "
                                u"UserDefaults entry: %2"_s.arg(key, error));
}

} // namespace kivora
