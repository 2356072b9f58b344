#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kivora {

// The base of every error the backend clients throw: it carries the sentence shown to the user,
// so a caller can report any backend failure without knowing which client raised it. Each client
// derives its own error with its cases (ServerRetry::RetryError, AnalyticsClient::AnalyticsError).
class BackendError : public std::exception
{
public:
    explicit BackendError(const QString &userMessage);

    [[nodiscard]] const QString &userMessage() const { return m_userMessage; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_userMessage;
    QByteArray m_what;
};

} // namespace kivora
