#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"
#include "platform/UserDefaultsFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

namespace {
Q_LOGGING_CATEGORY(lcDefaults, "kivora.platform.defaults")

// Long enough to gather the burst of changes one user action makes into a single write.
constexpr std::chrono::milliseconds kWriteDelay {200};
} // namespace

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults(AppPaths::config() + u"/defaults.json"_s);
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
    : QObject(parent)
    , m_filePath(filePath)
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
    sync();
}

void UserDefaults::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        moveAside(u"it cannot be opened ("_s + file.errorString() + u')');
        return;
    }
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        moveAside(u"it cannot be read ("_s + file.errorString() + u')');
        return;
    }
    file.close();
    QString error;
    const auto values = UserDefaultsFormat::decode(contents, &error);
    if (!values) {
        moveAside(error);
        return;
    }
    m_values = *values;
}

void UserDefaults::moveAside(const QString &reason)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        QString target = m_filePath + u".corrupt-"_s + stamp;
        if (attempt > 1)
            target += u'-' + QString::number(attempt);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(m_filePath, target)) {
            qCWarning(lcDefaults).noquote()
                << u"Could not load the defaults file %1 because %2; moved it to %3 and started "
                   u"with empty defaults"_s.arg(m_filePath, reason, target);
            return;
        }
        break;
    }
    m_writesBlocked = true;
    qCCritical(lcDefaults).noquote()
        << u"Could not load the defaults file %1 because %2, nor move it aside; changes will not "
           u"be saved so that it is not overwritten"_s.arg(m_filePath, reason);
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
        m_dirty = true;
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
        m_dirty = true;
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
    QVariantMap snapshot;
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_dirty)
            return true;
        if (m_writesBlocked)
            return false;
        snapshot = m_values;
        m_dirty = false;
    }

    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    const QByteArray contents = UserDefaultsFormat::encode(snapshot);
    QSaveFile file(m_filePath);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
    if (written)
        return true;

    qCWarning(lcDefaults).noquote()
        << u"Could not write the defaults file %1 (%2); the previous file is kept and the write "
           u"will be tried again"_s.arg(m_filePath, file.errorString());
    const QMutexLocker lock(&m_mutex);
    m_dirty = true;
    return false;
}

} // namespace kivora::platform
