#include "arr/ApiKeyCache.h"

#include "core/text/StrictParsing.h"
#include "platform/SecretStore.h"

#include <QCoroSignal>
#include <QPointer>

namespace kivora {

// One read under way; the callers that join it wait for `finished`.
struct ApiKeyCache::Flight : QObject
{
    Q_OBJECT

public:
    bool done = false;
    std::optional<QString> result;

signals:
    void finished();
};

size_t qHash(const ApiKeyItem &item, size_t seed) noexcept
{
    return qHashMulti(seed, item.service, item.account);
}

ApiKeyCache::ApiKeyCache(Reader reader, QObject *parent)
    : QObject(parent)
    , m_reader(std::move(reader))
{ }

ApiKeyCache::Reader ApiKeyCache::secretStoreReader(platform::SecretStore &store)
{
    return [&store](ApiKeyItem item) -> QCoro::Task<std::optional<QString>> {
        const platform::SecretStore::ReadResult read =
            co_await store.read(item.service, item.account);
        if (!read.succeeded())
            co_return std::nullopt;
        co_return text::decodeUtf8(read.secret);
    };
}

QCoro::Task<std::optional<QString>> ApiKeyCache::value(ApiKeyItem item)
{
    if (const auto cached = m_values.constFind(item); cached != m_values.cend())
        co_return QString(*cached);

    if (const auto joined = m_inFlight.value(item)) {
        if (!joined->done)
            co_await qCoro(joined.get(), &Flight::finished);
        co_return joined->result;
    }

    const quint64 generation = m_generation.value(item);
    const auto flight = std::make_shared<Flight>();
    m_inFlight.insert(item, flight);
    QPointer<ApiKeyCache> self(this);
    std::optional<QString> result;
    try {
        result = co_await m_reader(item);
    } catch (...) {
        // A failed read is no key; the joined callers must still be woken.
    }
    flight->result = result;
    flight->done = true;
    emit flight->finished();
    if (!self)
        co_return result;
    if (m_inFlight.value(item) == flight)
        m_inFlight.remove(item);
    if (result && m_generation.value(item) == generation)
        m_values.insert(item, *result);
    co_return result;
}

void ApiKeyCache::store(const QString &key, const ApiKeyItem &item)
{
    ++m_generation[item];
    m_values.insert(item, key);
}

void ApiKeyCache::invalidate(const ApiKeyItem &item)
{
    ++m_generation[item];
    m_values.remove(item);
}

} // namespace kivora

#include "ApiKeyCache.moc"
