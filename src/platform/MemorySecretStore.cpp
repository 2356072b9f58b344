#include "platform/MemorySecretStore.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

namespace {
SecretStore::Result failure(SecretStore::Status status)
{
    return {status,
            status == SecretStore::Status::Duplicate ? u"The item already exists"_s
                                                     : u"No such item"_s};
}
} // namespace

QCoro::Task<SecretStore::ReadResult> MemorySecretStore::read(QString service, QString account)
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_items.constFind(Key(service, account));
    if (it == m_items.constEnd()) {
        const Result missing = failure(Status::ItemNotFound);
        co_return ReadResult {missing.status, missing.message, {}};
    }
    co_return ReadResult {Status::Success, {}, *it};
}

QCoro::Task<SecretStore::Result> MemorySecretStore::add(QString service, QString account,
                                                        QByteArray secret)
{
    const QMutexLocker lock(&m_mutex);
    const Key key(std::move(service), std::move(account));
    if (m_items.contains(key))
        co_return failure(Status::Duplicate);
    m_items.insert(key, std::move(secret));
    co_return Result {};
}

QCoro::Task<SecretStore::Result> MemorySecretStore::update(QString service, QString account,
                                                           QByteArray secret)
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_items.find(Key(std::move(service), std::move(account)));
    if (it == m_items.end())
        co_return failure(Status::ItemNotFound);
    *it = std::move(secret);
    co_return Result {};
}

QCoro::Task<SecretStore::Result> MemorySecretStore::remove(QString service, QString account)
{
    const QMutexLocker lock(&m_mutex);
    if (m_items.remove(Key(std::move(service), std::move(account))) == 0)
        co_return failure(Status::ItemNotFound);
    co_return Result {};
}

qsizetype MemorySecretStore::itemCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_items.size();
}

} // namespace kivora::platform
