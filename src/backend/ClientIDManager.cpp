#include "backend/ClientIDManager.h"

#include "core/AppLogger.h"
#include "core/Json.h"
#include "platform/AppEnvironment.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPointer>
#include <QSysInfo>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QString newDeviceID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The leading run of digits of `version`, or nothing.
QString leadingNumber(const QString &version)
{
    qsizetype end = 0;
    while (end < version.size() && version[end].isDigit() && version[end].unicode() < 128)
        ++end;
    return version.left(end);
}

} // namespace

ClientIDManager &ClientIDManager::shared()
{
    static ClientIDManager instance(
        platform::UserDefaults::standard(), platform::Clock::system(), AppLogger::shared(), [] {
            AppVersion version;
            const QString shortVersion = QCoreApplication::applicationVersion();
            if (!shortVersion.isEmpty())
                version.shortVersion = shortVersion;
            return version;
        }());
    return instance;
}

ClientIDManager::ClientIDManager(platform::UserDefaults &defaults, platform::Clock &clock,
                                 AppLogger &logger, AppVersion version, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_logger(logger)
{
    const std::optional<QString> storedDevice = defaults.stringValue(deviceIDKey.toString());
    if (storedDevice && !storedDevice->isEmpty()) {
        m_deviceID = *storedDevice;
    } else {
        m_deviceID = newDeviceID();
        defaults.set(deviceIDKey.toString(), m_deviceID);
    }

    // Any stored value counts as resolved, even an empty one: it came from an earlier answer.
    m_iCloudUserID = defaults.stringValue(iCloudIDKey.toString());
    m_iCloudIdentityResolved = m_iCloudUserID.has_value();

    if (platform::AppEnvironment::previewAccountSignedIn())
        m_accountID = u"preview-account"_s; // shown in previews only, never stored
    else
        m_accountID = defaults.stringValue(accountIDKey.toString());

    if (const auto stored = defaults.dateValue(installDateKey.toString())) {
        m_installDate = *stored;
    } else {
        m_installDate = clock.now();
        defaults.set(installDateKey.toString(), m_installDate);
    }

    m_appVersion = version.shortVersion + u" ("_s + version.buildNumber + u')';
    const std::optional<QString> previous = defaults.stringValue(appVersionKey.toString());
    if (previous != m_appVersion) {
        defaults.set(appVersionKey.toString(), m_appVersion);
        m_logger.info(u"App version updated: "_s + previous.value_or(u"new install"_s) + u" → "_s
                      + m_appVersion);
    }
}

void ClientIDManager::setCloudIdentityLookup(CloudIdentityLookup lookup)
{
    m_cloudLookup = std::move(lookup);
}

QString ClientIDManager::userID() const
{
    if (m_accountID)
        return *m_accountID;
    return legacyUserID();
}

QString ClientIDManager::legacyUserID() const
{
    return m_iCloudUserID.value_or(m_deviceID);
}

QVariantMap ClientIDManager::identityDictionary() const
{
    return {
        {u"client_id"_s, sha256Hex(userID())},
        {u"app_version"_s, m_appVersion},
        {u"platform"_s, platformName()},
        {u"os_version"_s, osMajorVersion()},
        {u"build_kind"_s, platform::AppEnvironment::buildKind()},
    };
}

QVariantMap ClientIDManager::detailedIdentityDictionary() const
{
    return {
        {u"client_id"_s, userID()},
        {u"device_id"_s, m_deviceID},
        {u"app_version"_s, m_appVersion},
        {u"install_date"_s, json::formatIso8601(m_installDate, false)},
        {u"platform"_s, platformName()},
        {u"os_version"_s, QSysInfo::prettyProductName()},
    };
}

void ClientIDManager::setAccountID(const std::optional<QString> &accountID)
{
    if (accountID)
        m_defaults.set(accountIDKey.toString(), *accountID);
    else
        m_defaults.remove(accountIDKey.toString());
    if (m_accountID == accountID)
        return;
    const QString before = userID();
    m_accountID = accountID;
    emit accountIDChanged();
    updateUserID(before);
}

QCoro::Task<std::optional<QString>> ClientIDManager::resolveICloudIdentity()
{
    QPointer<ClientIDManager> self(this);
    CloudLookup answer;
    answer.outcome = CloudLookup::Outcome::notAvailable;
    if (m_cloudLookup) {
        answer = co_await m_cloudLookup();
        if (!self)
            co_return std::nullopt;
    }

    switch (answer.outcome) {
    case CloudLookup::Outcome::failed:
        m_logger.error(u"Failed to resolve iCloud identity: "_s + answer.text);
        co_return std::nullopt;
    case CloudLookup::Outcome::notAvailable:
        m_logger.info(u"iCloud account not available — using device ID for identity"_s);
        co_return std::nullopt;
    case CloudLookup::Outcome::found:
        break;
    }

    const QString recordName = answer.text;
    const QString previous = legacyUserID();
    const bool changed = previous != recordName && !m_accountID;
    const QString before = userID();

    // Stored whether or not it changed, and even with an account signed in: the record name is
    // the freshest answer.
    m_defaults.set(iCloudIDKey.toString(), recordName);
    if (m_iCloudUserID != recordName) {
        m_iCloudUserID = recordName;
        emit iCloudUserIDChanged();
    }
    if (!m_iCloudIdentityResolved) {
        m_iCloudIdentityResolved = true;
        emit iCloudIdentityResolvedChanged();
    }
    updateUserID(before);

    if (changed) {
        m_logger.info(u"✅ iCloud identity resolved (changed): "_s + previous.left(8) + u"… → "_s
                      + recordName.left(8) + u'…');
        co_return previous;
    }
    m_logger.info(u"✅ iCloud identity resolved: "_s + recordName.left(12) + u"..."_s);
    co_return std::nullopt;
}

void ClientIDManager::regenerateDeviceID()
{
    const QString before = userID();
    m_deviceID = newDeviceID();
    m_defaults.set(deviceIDKey.toString(), m_deviceID);
    emit deviceIDChanged();
    updateUserID(before);
    m_logger.info(u"Device ID regenerated: "_s + m_deviceID);
}

void ClientIDManager::updateUserID(const QString &before)
{
    if (userID() != before)
        emit userIDChanged();
}

QString ClientIDManager::sha256Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString ClientIDManager::platformName()
{
#if defined(Q_OS_MACOS)
    return u"macOS"_s;
#elif defined(Q_OS_WIN)
    return u"Windows"_s;
#else
    return u"Linux"_s;
#endif
}

QString ClientIDManager::osMajorVersion()
{
    // The distribution's release ("12" on Debian 12); when it has none, the kernel's.
    QString major = leadingNumber(QSysInfo::productVersion());
    if (major.isEmpty())
        major = leadingNumber(QSysInfo::kernelVersion());
    return major.isEmpty() ? u"0"_s : major;
}

} // namespace kivora
