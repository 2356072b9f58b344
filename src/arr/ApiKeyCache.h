#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kivora {

namespace platform {
class SecretStore;
}

// One secret-store item holding an API key: the service's name and the connection's id.
struct ApiKeyItem
{
    QString service;
    QString account;
    bool operator==(const ApiKeyItem &) const = default;
};

size_t qHash(const ApiKeyItem &item, size_t seed = 0) noexcept;

// The Arr API keys in memory. The status polls ask for the same keys many times a minute and the
// secret store answers slowly, so a key is read once and kept; concurrent callers share one read
// per item. A read that overlapped a save, a delete or a verification is handed to its callers but
// never kept, so a stale key cannot come back after a change. A missing key is never kept either.
class ApiKeyCache : public QObject
{
    Q_OBJECT

public:
    using Reader = std::function<QCoro::Task<std::optional<QString>>(ApiKeyItem)>;

    explicit ApiKeyCache(Reader reader, QObject *parent = nullptr);

    // A reader over the secret store: a failed read or an item that is not UTF-8 gives no key.
    // The store must outlive the cache.
    static Reader secretStoreReader(platform::SecretStore &store);

    QCoro::Task<std::optional<QString>> value(ApiKeyItem item);
    // Records a key that was just written to the store.
    void store(const QString &key, const ApiKeyItem &item);
    // Forgets the item's key; a read under way still reaches its callers but is not kept.
    void invalidate(const ApiKeyItem &item);

private:
    struct Flight;

    Reader m_reader;
    QHash<ApiKeyItem, QString> m_values;
    QHash<ApiKeyItem, std::shared_ptr<Flight>> m_inFlight;
    QHash<ApiKeyItem, quint64> m_generation;
};

} // namespace kivora
