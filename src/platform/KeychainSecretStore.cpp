#include "platform/KeychainSecretStore.h"

#include "platform/DBusCall.h"

#include <QLoggingCategory>
#include <QScopedPointer>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

namespace {
Q_LOGGING_CATEGORY(lcSecrets, "kivora.platform.secrets")

// Deleted later: the coroutine that owns a job resumes inside the job's own finished() signal.
template<typename Job>
using JobPtr = QScopedPointer<Job, QScopedPointerDeleteLater>;

SecretStore::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStore::Status::success;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::itemNotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretStore::Status::unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::OtherError:
        break;
    }
    return SecretStore::Status::other;
}

template<typename Job>
Job *makeJob(const QString &service, const QString &account)
{
    auto *job = new Job(service);
    job->setKey(account);
    job->setAutoDelete(false);
    // The fallback would keep secrets in a plain settings file.
    job->setInsecureFallback(false);
    return job;
}

// Whether a secret service answers on the session bus. qtkeychain reports a missing one only as an
// unspecific error, which must not read like a failure of the service itself.
QCoro::Task<bool> secretServiceReachable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    for (const QString &name :
         {u"org.freedesktop.secrets"_s, u"org.kde.kwalletd6"_s, u"org.kde.kwalletd5"_s}) {
        const bool available = co_await dbusNameAvailable(bus, name);
        if (available)
            co_return true;
    }
    co_return false;
#else
    co_return true;
#endif
}

// Runs `job` to its end. It is started from the event loop, after this coroutine listens for
// finished(): a backend that fails at once reports inside start() itself. Failures other than a
// missing item or a missing service are logged, with `action` naming what was tried.
template<typename Job>
QCoro::Task<SecretStore::Result> run(Job *job, QString action)
{
    QTimer::singleShot(0, job, [job] { job->start(); });
    co_await qCoro(job, &QKeychain::Job::finished);
    SecretStore::Result result {statusOf(job->error()), job->errorString()};
    if (result.status == SecretStore::Status::other) {
        const bool reachable = co_await secretServiceReachable();
        if (!reachable)
            result = {SecretStore::Status::unavailable, u"No secret service is running"_s};
    }
    switch (result.status) {
    case SecretStore::Status::success:
        result.message.clear();
        break;
    case SecretStore::Status::itemNotFound:
    case SecretStore::Status::unavailable:
        break;
    case SecretStore::Status::duplicate:
    case SecretStore::Status::other:
        qCWarning(lcSecrets).noquote() << u"%1 the secret %2 / %3 failed: %4 %5"_s.arg(
            action, job->service(), job->key(), SecretStore::toString(result.status),
            result.message);
        break;
    }
    co_return result;
}

QCoro::Task<SecretStore::Result> write(QString service, QString account, QByteArray secret)
{
    const JobPtr<QKeychain::WritePasswordJob> job(
        makeJob<QKeychain::WritePasswordJob>(service, account));
    job->setBinaryData(secret);
    co_return co_await run(job.get(), u"Storing"_s);
}

} // namespace

QCoro::Task<SecretStore::ReadResult> KeychainSecretStore::read(QString service, QString account)
{
    const JobPtr<QKeychain::ReadPasswordJob> job(
        makeJob<QKeychain::ReadPasswordJob>(service, account));
    const Result result = co_await run(job.get(), u"Reading"_s);
    co_return ReadResult {result.status, result.message,
                          result.succeeded() ? job->binaryData() : QByteArray()};
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::add(QString service, QString account,
                                                          QByteArray secret)
{
    const ReadResult existing = co_await read(service, account);
    if (existing.succeeded())
        co_return Result {Status::duplicate, u"The item already exists"_s};
    if (existing.status != Status::itemNotFound)
        co_return Result {existing.status, existing.message};
    co_return co_await write(std::move(service), std::move(account), std::move(secret));
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::update(QString service, QString account,
                                                             QByteArray secret)
{
    const ReadResult existing = co_await read(service, account);
    if (!existing.succeeded())
        co_return Result {existing.status, existing.message};
    co_return co_await write(std::move(service), std::move(account), std::move(secret));
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::remove(QString service, QString account)
{
    // Backends differ in whether deleting a missing item is an error; ask first so the answer is
    // always itemNotFound.
    const ReadResult existing = co_await read(service, account);
    if (!existing.succeeded())
        co_return Result {existing.status, existing.message};
    const JobPtr<QKeychain::DeletePasswordJob> job(
        makeJob<QKeychain::DeletePasswordJob>(service, account));
    co_return co_await run(job.get(), u"Removing"_s);
}

} // namespace kivora::platform
