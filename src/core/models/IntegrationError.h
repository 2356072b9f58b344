#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace kivora {

// The error the Radarr, Sonarr and Prowlarr clients throw. Every case carries its own user text
// (errorDescription); only the add, delete and grab failures name the HTTP status.
class IntegrationError : public std::exception
{
public:
    enum class Case {
        addFailed,
        deleteFailed,
        grabFailed,
        titleMismatch,
        unknown,
        invalidURL,
        missingAPIKey,
        connectionFailed,
        authenticationFailed,
        serverNotReachable,
        itemAlreadyExists,
        missingConfiguration,
        radarrOffline,
        radarrNotEnabled,
        sonarrOffline,
        sonarrNotEnabled,
        prowlarrOffline,
        prowlarrNotEnabled,
        tvdbIdNotFound,
    };

    // The cases without associated values.
    explicit IntegrationError(Case plainCase);

    static IntegrationError addFailed(int statusCode);
    static IntegrationError deleteFailed(int statusCode);
    static IntegrationError grabFailed(int statusCode, std::optional<QString> detail = {});
    static IntegrationError titleMismatch(const QString &expected, const QString &resolved);
    static IntegrationError unknown(const QString &message);

    Case errorCase() const { return m_case; }
    // Set for addFailed, deleteFailed and grabFailed.
    std::optional<int> statusCode() const { return m_statusCode; }
    // grabFailed's detail.
    const std::optional<QString> &detail() const { return m_detail; }
    // titleMismatch's texts.
    const QString &expected() const { return m_expected; }
    const QString &resolved() const { return m_resolved; }
    // unknown's message.
    const QString &message() const { return m_message; }

    QString errorDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    // Same case with equal associated values.
    bool operator==(const IntegrationError &other) const;

private:
    IntegrationError(Case errorCase, std::optional<int> statusCode, std::optional<QString> detail,
                     QString expected, QString resolved, QString message);

    Case m_case;
    std::optional<int> m_statusCode;
    std::optional<QString> m_detail;
    QString m_expected;
    QString m_resolved;
    QString m_message;
    QByteArray m_what;
};

} // namespace kivora
