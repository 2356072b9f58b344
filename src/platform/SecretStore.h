#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace kivora::platform {

// Generic-password secrets (API keys, tokens), one item per (service, account).
//
// Every call is asynchronous because the real store answers over IPC and may ask the user to
// unlock it; nothing blocks the calling thread. A store must outlive the calls made on it. Secrets
// never go anywhere else: not into defaults, files or logs.
class SecretStore
{
public:
    // The values are the Keychain status codes that the rest of the program logs and compares,
    // so they stay the same on every platform. Other has no such code of its own.
    enum class Status : qint32 {
        success = 0,
        itemNotFound = -25300,
        duplicate = -25299,
        // No secret service to talk to (none installed or running, no session bus).
        unavailable = -25291,
        other = -1,
    };

    struct Result
    {
        Status status = Status::success;
        // For the log when the call failed; never holds the secret.
        QString message;

        [[nodiscard]] bool succeeded() const { return status == Status::success; }
        bool operator==(const Result &) const = default;
    };

    struct ReadResult
    {
        Status status = Status::success;
        QString message;
        QByteArray secret;

        [[nodiscard]] bool succeeded() const { return status == Status::success; }
        bool operator==(const ReadResult &) const = default;
    };

    SecretStore() = default;
    SecretStore(const SecretStore &) = delete;
    SecretStore &operator=(const SecretStore &) = delete;
    virtual ~SecretStore() = default;

    // itemNotFound when there is no such item.
    virtual QCoro::Task<ReadResult> read(QString service, QString account) = 0;
    // duplicate when the item exists already; it is left unchanged.
    virtual QCoro::Task<Result> add(QString service, QString account, QByteArray secret) = 0;
    // itemNotFound when there is no such item; nothing is created.
    virtual QCoro::Task<Result> update(QString service, QString account, QByteArray secret) = 0;
    // itemNotFound when there is no such item.
    virtual QCoro::Task<Result> remove(QString service, QString account) = 0;

    // Updates the item, or adds it when it is missing.
    QCoro::Task<Result> save(QString service, QString account, QByteArray secret);

    // For logs: "itemNotFound (-25300)". A member, not a free function, so that argument-dependent
    // lookup does not offer it to QTest's toString() and break QCOMPARE on a Status.
    static QString toString(Status status);
};

} // namespace kivora::platform
