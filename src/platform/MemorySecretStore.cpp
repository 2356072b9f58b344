#include "platform/MemorySecretStore.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

namespace {
const QString kNoSuchItem = u"No such item"_s;
const QString kAlreadyExists = u"The item already exists"_s;
} // namespace

QCoro::Task<SecretStore::ReadResult> MemorySecretStore::read(QString service, QString account)
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_items.constFind(Key(service, account));
    if (it == m_items.constEnd())
        co_return ReadResult {Status::itemNotFound, kNoSuchItem, {}};
    co_return ReadResult {Status::success, {}, *it};
}

QCoro::Task<SecretStore::Result> MemorySecretStore::add(QString service, QString account,
                                                        QByteArray secret)
{
    const QMutexLocker lock(&m_mutex);
    const Key key(std::move(service), std::move(account));
    if (m_items.contains(key))
        co_return Result {Status::duplicate, kAlreadyExists};
    m_items.insert(key, std::move(secret));
    co_return Result {};
}

QCoro::Task<SecretStore::Result> MemorySecretStore::update(QString service, QString account,
                                                           QByteArray secret)
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_items.find(Key(std::move(service), std::move(account)));
    if (it == m_items.end())
        co_return Result {Status::itemNotFound, kNoSuchItem};
    *it = std::move(secret);
    co_return Result {};
}

QCoro::Task<SecretStore::Result> MemorySecretStore::remove(QString service, QString account)
{
    const QMutexLocker lock(&m_mutex);
    if (m_items.remove(Key(std::move(service), std::move(account))) == 0)
        co_return Result {Status::itemNotFound, kNoSuchItem};
    co_return Result {};
}

qsizetype MemorySecretStore::itemCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_items.size();
}

} // namespace kivora::platform
