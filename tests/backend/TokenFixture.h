#pragma once

// A token manager wired to a fake backend on loopback, a manual clock, an in-memory secret store,
// its own identity, logger and notification centre. Shared by the token tests.

#include "backend/AuthTokenManager.h"
#include "backend/ClientIDManager.h"
#include "core/AppLogger.h"
#include "core/LogStore.h"
#include "platform/ManualClock.h"
#include "platform/MemorySecretStore.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

namespace kivora::test {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

inline const QString kDeviceTokenPath = u"/v1/auth/token"_s;
inline const QString kAccountRefreshPath = u"/v1/account/refresh"_s;
inline const QString kTokenRefreshPath = u"/v1/auth/refresh"_s;

inline FakeAnswer tokenAnswer(const QString &token, qint64 expiresIn, QJsonObject extra = {})
{
    extra.insert(u"token"_s, token);
    extra.insert(u"expires_in"_s, expiresIn);
    return FakeAnswer::json(200, extra);
}

struct TokenFixture
{
    FakeHttpServer server;
    TempFolder folder;
    platform::UserDefaults defaults {folder.filePath(u"defaults.json"_s)};
    platform::ManualClock clock;
    LogStore logStore;
    AppLogger logger {folder.filePath(u"Kivora.log"_s), &logStore};
    ClientIDManager identity {defaults, clock, logger, {}};
    platform::MemorySecretStore secrets;
    platform::NotificationCenter notifications;
    QSignalSpy sessionEnded {&notifications, &platform::NotificationCenter::posted};
    std::unique_ptr<AuthTokenManager> tokens = makeManager(secrets);

    std::unique_ptr<AuthTokenManager> makeManager(platform::SecretStore &store)
    {
        return std::make_unique<AuthTokenManager>(
            AuthTokenManager::Endpoint {server.url(), u"test-proxy-key"_s},
            AuthTokenManager::Services {store, identity, clock, logger, notifications});
    }

    // The device exchange hands out "device-1", "device-2", ... valid for `lifetime` seconds.
    void serveDeviceTokens(qint64 lifetime = 3600)
    {
        server.on("POST", kDeviceTokenPath).handle([this, lifetime](const RecordedRequest &) {
            return tokenAnswer(u"device-%1"_s.arg(++deviceTokensIssued), lifetime);
        });
    }

    std::optional<QString> validToken() { return runTask(tokens->validToken()); }

    qsizetype requestsTo(const QString &path) const { return server.requests("POST", path).size(); }

    // Every line written so far.
    QStringList log()
    {
        logger.flush();
        return logStore.entries();
    }
    qsizetype linesContaining(const QString &text)
    {
        const QStringList lines = log();
        return std::count_if(lines.cbegin(), lines.cend(),
                             [&text](const QString &line) { return line.contains(text); });
    }

    QStringList sessionEndedPosts() const
    {
        QStringList names;
        for (const QList<QVariant> &arguments : sessionEnded)
            names.append(arguments.at(0).toString());
        return names;
    }

    // What the secret store holds for one of the token manager's accounts.
    std::optional<QString> stored(QStringView account)
    {
        runTask(tokens->waitForSecretWrites());
        const auto read =
            runTask(secrets.read(AuthTokenManager::keychainService.toString(), account.toString()));
        if (!read.succeeded())
            return std::nullopt;
        return QString::fromUtf8(read.secret);
    }

    int deviceTokensIssued = 0;
};

} // namespace kivora::test
