#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QMutex>

#include <utility>

namespace kivora::platform {

// A secret store that keeps its items in memory only, for tests and test hosts. Every call is
// answered at once. Thread-safe.
class MemorySecretStore final : public SecretStore
{
public:
    QCoro::Task<ReadResult> read(QString service, QString account) override;
    QCoro::Task<Result> add(QString service, QString account, QByteArray secret) override;
    QCoro::Task<Result> update(QString service, QString account, QByteArray secret) override;
    QCoro::Task<Result> remove(QString service, QString account) override;

    [[nodiscard]] qsizetype itemCount() const;

private:
    using Key = std::pair<QString, QString>;

    mutable QMutex m_mutex;
    QHash<Key, QByteArray> m_items;
};

} // namespace kivora::platform
