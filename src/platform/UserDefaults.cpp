#include "platform/UserDefaults.h"

#include "platform/AppEnvironment.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileAside.h"
#include "platform/TestHost.h"
#include "platform/TestHostDefaults.h"
#include "platform/UserDefaultsFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

namespace {
Q_LOGGING_CATEGORY(lcDefaults, "kivora.platform.defaults")

// Long enough to gather the burst of changes one user action makes into a single write.
constexpr std::chrono::milliseconds kWriteDelay {200};

// Another process holds the lock only while it writes the file, a matter of milliseconds; a
// longer wait means something is stuck, and the retry will come back later.
constexpr std::chrono::milliseconds kLockWait {500};

// A full disk or a lost network share rarely heals at once; try again soon, then less often.
constexpr std::chrono::milliseconds kFirstRetryDelay {1000};
constexpr std::chrono::milliseconds kLongestRetryDelay {5 * 60 * 1000};

std::chrono::milliseconds retryDelay(int failuresInARow)
{
    auto delay = kFirstRetryDelay;
    for (int i = 1; i < failuresInARow && delay < kLongestRetryDelay; ++i)
        delay *= 2;
    return std::min(delay, kLongestRetryDelay);
}

// Runs `then` after `delay` on `clock`, unless `guard` is gone by then.
QCoro::Task<> runAfter(Clock *clock, std::chrono::milliseconds delay, QPointer<QObject> guard,
                       std::function<void()> then)
{
    const bool slept = co_await clock->sleep(delay);
    if (slept && guard)
        then();
}

struct StandardFile
{
    QString path;
    bool testHostSuite = false;
};

StandardFile standardFile()
{
    if (!isTestHost())
        return {AppPaths::config() + u"/defaults.json"_s, false};
    const QString path = AppPaths::config() + u'/' + testHostDefaultsFileName.toString();
    QFile::remove(path);
    return {path, true};
}

const StandardFile &chosenStandardFile()
{
    static const StandardFile file = standardFile();
    return file;
}

} // namespace

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults(chosenStandardFile().path);
    static const bool seeded = [] {
        if (chosenStandardFile().testHostSuite && AppEnvironment::isPreviewMode()) {
            const QVariantMap seeds =
                AppEnvironment::testHostDefaultSeeds(QProcessEnvironment::systemEnvironment());
            for (auto it = seeds.cbegin(); it != seeds.cend(); ++it)
                defaults.set(it.key(), it.value());
        }
        return true;
    }();
    Q_UNUSED(seeded);
    static const bool flushOnQuit = [] {
        if (auto *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &defaults,
                             [] { defaults.sync(); });
        return true;
    }();
    Q_UNUSED(flushOnQuit);
    return defaults;
}

UserDefaults::UserDefaults(const QString &filePath, QObject *parent)
    : UserDefaults(filePath, Clock::system(), parent)
{ }

UserDefaults::UserDefaults(const QString &filePath, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_clock(clock)
    , m_writeTimer(this)
{
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(kWriteDelay);
    connect(&m_writeTimer, &QTimer::timeout, this, [this] {
        {
            const QMutexLocker lock(&m_mutex);
            m_writeScheduled = false;
        }
        writeNow();
    });
    load();
}

UserDefaults::~UserDefaults()
{
    {
        const QMutexLocker lock(&m_mutex);
        m_closing = true;
    }
    sync();
}

void UserDefaults::load()
{
    const QString startedEmpty = u"started with empty defaults"_s;
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        moveAside(u"it cannot be opened ("_s + file.errorString() + u')', startedEmpty);
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        moveAside(u"it cannot be read ("_s + file.errorString() + u')', startedEmpty);
        return;
    }
    file.close();
    const UserDefaultsFormat::Contents contents = UserDefaultsFormat::read(bytes);
    switch (contents.kind) {
    case UserDefaultsFormat::Contents::Kind::damaged:
        moveAside(contents.error, startedEmpty);
        return;
    case UserDefaultsFormat::Contents::Kind::newer:
        // A later version may still need every byte of it: read it, never write it.
        m_writesBlocked = true;
        qCWarning(lcDefaults).noquote()
            << u"The defaults file %1 was written by a newer version; it is read as far as this "
               u"version can, and changes will not be saved so that it is not overwritten"_s.arg(
                   m_filePath);
        break;
    case UserDefaultsFormat::Contents::Kind::readable:
        for (const auto &[key, problem] : contents.unreadable) {
            qCWarning(lcDefaults).noquote()
                << u"Left out the defaults key %1 of %2 because it cannot be read (%3); it stays "
                   u"in the file as it is"_s.arg(key, m_filePath, problem);
        }
        break;
    }
    m_values = contents.values;
}

bool UserDefaults::moveAside(const QString &reason, const QString &instead)
{
    if (const std::optional<QString> target = moveFileAside(m_filePath)) {
        qCWarning(lcDefaults).noquote()
            << u"Could not read the defaults file %1 because %2; moved it to %3 and %4"_s.arg(
                   m_filePath, reason, *target, instead);
        return true;
    }
    blockWrites();
    qCCritical(lcDefaults).noquote()
        << u"Could not read the defaults file %1 because %2, nor move it aside; changes will not "
           u"be saved so that it is not overwritten"_s.arg(m_filePath, reason);
    return false;
}

void UserDefaults::blockWrites()
{
    const QMutexLocker lock(&m_mutex);
    m_writesBlocked = true;
}

QVariant UserDefaults::value(const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QStringList UserDefaults::keys() const
{
    const QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

template<typename T>
std::optional<T> UserDefaults::typedValue(const QString &key, QMetaType::Type type) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != type)
        return std::nullopt;
    return stored.value<T>();
}

std::optional<bool> UserDefaults::boolValue(const QString &key) const
{
    return typedValue<bool>(key, QMetaType::Bool);
}

std::optional<qint64> UserDefaults::integerValue(const QString &key) const
{
    return typedValue<qint64>(key, QMetaType::LongLong);
}

std::optional<double> UserDefaults::doubleValue(const QString &key) const
{
    return typedValue<double>(key, QMetaType::Double);
}

std::optional<QString> UserDefaults::stringValue(const QString &key) const
{
    return typedValue<QString>(key, QMetaType::QString);
}

std::optional<QByteArray> UserDefaults::dataValue(const QString &key) const
{
    return typedValue<QByteArray>(key, QMetaType::QByteArray);
}

std::optional<QDateTime> UserDefaults::dateValue(const QString &key) const
{
    return typedValue<QDateTime>(key, QMetaType::QDateTime);
}

std::optional<QStringList> UserDefaults::stringListValue(const QString &key) const
{
    return typedValue<QStringList>(key, QMetaType::QStringList);
}

std::optional<QVariantMap> UserDefaults::dictionaryValue(const QString &key) const
{
    return typedValue<QVariantMap>(key, QMetaType::QVariantMap);
}

std::optional<QVariantList> UserDefaults::arrayValue(const QString &key) const
{
    return typedValue<QVariantList>(key, QMetaType::QVariantList);
}

bool UserDefaults::set(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        remove(key);
        return true;
    }
    QString problem;
    const auto stored = UserDefaultsFormat::normalized(value, &problem);
    if (!stored) {
        qCWarning(lcDefaults).noquote()
            << u"Did not store the defaults key %1 because it holds %2"_s.arg(key, problem);
        return false;
    }
    {
        const QMutexLocker lock(&m_mutex);
        const auto existing = m_values.constFind(key);
        if (existing != m_values.constEnd() && UserDefaultsFormat::sameValue(*existing, *stored))
            return true;
        m_values.insert(key, *stored);
        m_changed.insert(key);
    }
    scheduleWrite();
    emit valueChanged(key);
    emit changed();
    return true;
}

void UserDefaults::remove(const QString &key)
{
    {
        const QMutexLocker lock(&m_mutex);
        if (m_values.remove(key) == 0)
            return;
        m_changed.insert(key);
    }
    scheduleWrite();
    emit valueChanged(key);
    emit changed();
}

void UserDefaults::scheduleWrite()
{
    {
        const QMutexLocker lock(&m_mutex);
        if (m_writeScheduled)
            return;
        m_writeScheduled = true;
    }
    // The timer belongs to this object's thread and may only be started there.
    if (QThread::currentThread() == thread())
        m_writeTimer.start();
    else
        QMetaObject::invokeMethod(&m_writeTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

bool UserDefaults::sync()
{
    if (QThread::currentThread() == thread() && m_writeTimer.isActive()) {
        m_writeTimer.stop();
        const QMutexLocker lock(&m_mutex);
        m_writeScheduled = false;
    }
    return writeNow();
}

bool UserDefaults::writeNow()
{
    const QMutexLocker writeLock(&m_writeMutex);
    QVariantMap changes; // an invalid value stands for a removed key
    QVariantMap everything;
    {
        const QMutexLocker lock(&m_mutex);
        if (m_changed.isEmpty())
            return true;
        if (m_writesBlocked)
            return false;
        for (const QString &key : std::as_const(m_changed))
            changes.insert(key, m_values.value(key));
        everything = m_values;
        m_changed.clear();
    }

    QString error;
    const bool written = writeChanges(changes, everything, &error);
    int failures = 0;
    bool closing = false;
    {
        const QMutexLocker lock(&m_mutex);
        if (written) {
            m_failedWrites = 0;
            return true;
        }
        // Keys changed again meanwhile are in the set already; their newer values go next time.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            m_changed.insert(it.key());
        if (m_writesBlocked)
            return false;
        failures = ++m_failedWrites;
        closing = m_closing;
    }
    if (closing) {
        qCWarning(lcDefaults).noquote()
            << u"Could not write the defaults file %1 (%2); the previous file is kept and the "
               u"last changes are lost"_s.arg(m_filePath, error);
        return false;
    }
    qCWarning(lcDefaults).noquote()
        << u"Could not write the defaults file %1 (%2); the previous file is kept and the write "
           u"will be tried again in %3 s"_s.arg(
               m_filePath, error, QString::number(retryDelay(failures).count() / 1000));
    scheduleRetry();
    return false;
}

bool UserDefaults::writeChanges(const QVariantMap &changes, const QVariantMap &everything,
                                QString *error)
{
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // Other processes write the same file: from reading it to replacing it, nobody else may.
    QLockFile lockFile(m_filePath + u".lock"_s);
    if (!lockFile.tryLock(kLockWait)) {
        *error = lockFile.error() == QLockFile::LockFailedError
            ? u"its lock file is held by another process"_s
            : u"its lock file cannot be created"_s;
        return false;
    }

    QJsonObject stored;
    const QVariantMap *toApply = &changes;
    QFile current(m_filePath);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly)) {
            *error = u"it cannot be opened: "_s + current.errorString();
            return false;
        }
        const QByteArray bytes = current.readAll();
        if (current.error() != QFileDevice::NoError) {
            *error = u"it cannot be read: "_s + current.errorString();
            return false;
        }
        current.close();
        UserDefaultsFormat::Contents contents = UserDefaultsFormat::read(bytes);
        switch (contents.kind) {
        case UserDefaultsFormat::Contents::Kind::readable:
            stored = std::move(contents.stored);
            break;
        case UserDefaultsFormat::Contents::Kind::newer:
            blockWrites();
            qCWarning(lcDefaults).noquote()
                << u"The defaults file %1 has been replaced by one of a newer version; changes "
                   u"will not be saved so that it is not overwritten"_s.arg(m_filePath);
            *error = u"it is of a newer version"_s;
            return false;
        case UserDefaultsFormat::Contents::Kind::damaged:
            // Nothing of it can be kept: set it aside and write all this store knows.
            if (!moveAside(contents.error, u"wrote the defaults held here in its place"_s)) {
                *error = u"it is damaged and cannot be moved aside"_s;
                return false;
            }
            toApply = &everything;
            break;
        }
    }

    const QByteArray contents = UserDefaultsFormat::encode(stored, *toApply);
    QSaveFile file(m_filePath);
    if (file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

void UserDefaults::scheduleRetry()
{
    // The pause runs on this object's thread, which a failed sync() from a worker may not be.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { scheduleRetry(); }, Qt::QueuedConnection);
        return;
    }
    std::chrono::milliseconds delay;
    {
        const QMutexLocker lock(&m_mutex);
        if (m_retryScheduled || m_failedWrites == 0 || m_closing)
            return;
        m_retryScheduled = true;
        delay = retryDelay(m_failedWrites);
    }
    runAfter(&m_clock, delay, this, [this] {
        {
            const QMutexLocker lock(&m_mutex);
            m_retryScheduled = false;
        }
        writeNow();
    });
}

} // namespace kivora::platform
