#pragma once

#include <QString>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora::platform {

// Notices shown to the user by the desktop (a finished processing run, a household request). A
// centre must outlive the calls made on it.
class UserNotificationCenter
{
public:
    // Persisted and logged as numbers: the values are fixed.
    enum class AuthorizationStatus {
        notDetermined = 0,
        denied = 1,
        authorized = 2,
        provisional = 3,
        ephemeral = 4,
    };

    struct Request
    {
        QString identifier;
        QString title;
        QString subtitle;
        QString body;
        // Empty for none.
        QString categoryIdentifier;
        // Play the default sound.
        bool sound = false;
        QVariantMap userInfo;

        bool operator==(const Request &) const = default;
    };

    struct AuthorizationResult
    {
        bool granted = false;
        // Set when the request itself failed.
        std::optional<QString> error;

        bool operator==(const AuthorizationResult &) const = default;
    };

    // What adding a request came to; `error` is set when the desktop refused it.
    struct AddResult
    {
        std::optional<QString> error;

        [[nodiscard]] bool succeeded() const { return !error; }
        bool operator==(const AddResult &) const = default;
    };

    UserNotificationCenter() = default;
    UserNotificationCenter(const UserNotificationCenter &) = delete;
    UserNotificationCenter &operator=(const UserNotificationCenter &) = delete;
    virtual ~UserNotificationCenter() = default;

    // Never fails.
    virtual QCoro::Task<AuthorizationStatus> authorizationStatus() = 0;
    virtual QCoro::Task<AuthorizationResult> requestAuthorization() = 0;
    virtual QCoro::Task<AddResult> add(Request request) = 0;

    // "notDetermined", "denied", "authorized", "provisional", "ephemeral", or "unknown". A member
    // so that QTest's toString() keeps working on the enum.
    static QString toString(AuthorizationStatus status);
};

} // namespace kivora::platform
