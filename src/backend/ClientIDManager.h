#pragma once

#include "core/ModuleConstants.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

// moc cannot parse the C++20 headers QCoro pulls in.
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <functional>
#include <optional>

namespace kivora {

class AppLogger;

namespace platform {
class Clock;
class UserDefaults;
} // namespace platform

// The application's identity towards its own backend: a per-install device id, the cloud
// account's user record name, the signed-in account's id, the install date and the application
// version, all kept in user defaults, and the user id every backend call carries (the account id,
// else the cloud id, else the device id).
//
// Lives on the main thread; every value is a property views can watch.
class ClientIDManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString deviceID READ deviceID NOTIFY deviceIDChanged)
    Q_PROPERTY(QString iCloudUserID READ iCloudUserIDText NOTIFY iCloudUserIDChanged)
    Q_PROPERTY(QString accountID READ accountIDText NOTIFY accountIDChanged)
    Q_PROPERTY(QDateTime installDate READ installDate CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(bool iCloudIdentityResolved READ iCloudIdentityResolved NOTIFY
                   iCloudIdentityResolvedChanged)
    Q_PROPERTY(QString userID READ userID NOTIFY userIDChanged)

public:
    // The user-defaults keys; the names are shared with other areas and kept with them.
    static constexpr QLatin1StringView deviceIDKey = constants::ClientIDManager::deviceIDKey;
    static constexpr QLatin1StringView iCloudIDKey = constants::ClientIDManager::iCloudIDKey;
    static constexpr QLatin1StringView accountIDKey = constants::ClientIDManager::accountIDKey;
    static constexpr QLatin1StringView installDateKey = constants::ClientIDManager::installDateKey;
    static constexpr QLatin1StringView appVersionKey = constants::ClientIDManager::appVersionKey;

    struct AppVersion
    {
        QString shortVersion = QStringLiteral("1.0.0");
        QString buildNumber = QStringLiteral("1");
    };

    // What the cloud account service answers when asked for the current user's record.
    struct CloudLookup
    {
        enum class Outcome {
            failed, // the request failed; `text` is the error's description
            notAvailable, // no usable account (none, restricted, undeterminable, ...)
            found, // `text` is the user record's name
        };
        Outcome outcome = Outcome::notAvailable;
        QString text;
    };
    using CloudIdentityLookup = std::function<QCoro::Task<CloudLookup>()>;

    // The process-wide identity: the standard user defaults, the system clock, the shared logger
    // and the application's version. Created on first use, on the main thread.
    static ClientIDManager &shared();

    // Loads (or creates) the stored identity at once. `defaults`, `clock` and `logger` must
    // outlive the object.
    ClientIDManager(platform::UserDefaults &defaults, platform::Clock &clock, AppLogger &logger,
                    AppVersion version, QObject *parent = nullptr);

    // Where resolveICloudIdentity() asks for the cloud account. Without one (as on Linux, where
    // there is no cloud account service) every resolution answers "not available".
    void setCloudIdentityLookup(CloudIdentityLookup lookup);

    [[nodiscard]] QString deviceID() const { return m_deviceID; }
    [[nodiscard]] std::optional<QString> iCloudUserID() const { return m_iCloudUserID; }
    [[nodiscard]] std::optional<QString> accountID() const { return m_accountID; }
    [[nodiscard]] QDateTime installDate() const { return m_installDate; }
    // "<short version> (<build number>)"
    [[nodiscard]] QString appVersion() const { return m_appVersion; }
    [[nodiscard]] bool iCloudIdentityResolved() const { return m_iCloudIdentityResolved; }

    // The account id, else the cloud id, else the device id; never empty.
    [[nodiscard]] QString userID() const;
    // The identity used before accounts existed: the cloud id, else the device id.
    [[nodiscard]] QString legacyUserID() const;

    // For analytics: "client_id" (the SHA-256 of the user id, never the id itself),
    // "app_version", "platform", "os_version" (major number only) and "build_kind".
    [[nodiscard]] QVariantMap identityDictionary() const;
    // For support: the raw user id and device id, the install date, the platform and the full
    // operating-system version.
    [[nodiscard]] QVariantMap detailedIdentityDictionary() const;

    // Sets the account id after sign-in (stored) or clears it at sign-out (key removed).
    void setAccountID(const std::optional<QString> &accountID);

    // Asks the cloud account for its user record. Returns the identity that was in use before
    // when it changed and no account is signed in (so the caller can have it migrated); nothing
    // otherwise. Never throws.
    QCoro::Task<std::optional<QString>> resolveICloudIdentity();

    // Replaces the device id with a fresh random one.
    void regenerateDeviceID();

    // The SHA-256 digest of the text's UTF-8 bytes as 64 lower-case hexadecimal digits.
    static QString sha256Hex(const QString &text);
    // "Linux", "macOS" or "Windows": where this build runs.
    static QString platformName();
    // The operating system's major version number alone ("12"), never with a dot.
    static QString osMajorVersion();

signals:
    void deviceIDChanged();
    void iCloudUserIDChanged();
    void accountIDChanged();
    void iCloudIdentityResolvedChanged();
    void userIDChanged();

private:
    QString iCloudUserIDText() const { return m_iCloudUserID.value_or(QString()); }
    QString accountIDText() const { return m_accountID.value_or(QString()); }
    void updateUserID(const QString &before);

    platform::UserDefaults &m_defaults;
    AppLogger &m_logger;
    CloudIdentityLookup m_cloudLookup;

    QString m_deviceID;
    std::optional<QString> m_iCloudUserID;
    std::optional<QString> m_accountID;
    QDateTime m_installDate;
    QString m_appVersion;
    bool m_iCloudIdentityResolved = false;
};

} // namespace kivora
