#include "backend/ActiveMediaServerStore.h"

#include "core/AppLogger.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &e) {
        return e.userMessage();
    } catch (const ActiveMediaServer::WireError &e) {
        return e.errorDescription();
    } catch (const platform::HttpError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

ActiveMediaServer storedValue(const platform::UserDefaults &defaults, const QString &key)
{
    const std::optional<QVariantMap> stored = defaults.dictionaryValue(key);
    if (!stored)
        return {};
    try {
        return ActiveMediaServer::fromWire(QJsonObject::fromVariantMap(*stored));
    } catch (const ActiveMediaServer::WireError &) {
        // The next refresh from the backend puts a good value back.
        return {};
    }
}

} // namespace

ActiveMediaServerStore &ActiveMediaServerStore::shared()
{
    static ActiveMediaServerStore store(platform::UserDefaults::standard(), u"activeMediaServer"_s);
    return store;
}

ActiveMediaServerStore::ActiveMediaServerStore(platform::UserDefaults &defaults, QString key,
                                               QObject *parent)
    : QObject(parent)
    , m_value(storedValue(defaults, key))
    , m_defaults(defaults)
    , m_key(std::move(key))
{ }

ActiveMediaServer ActiveMediaServerStore::current() const
{
    const QMutexLocker locker(&m_lock);
    return m_value;
}

std::optional<ActiveMediaServer> ActiveMediaServerStore::update(const ActiveMediaServer &value)
{
    std::optional<ActiveMediaServer> previous;
    {
        const QMutexLocker locker(&m_lock);
        if (value == m_value)
            return std::nullopt;
        previous = std::exchange(m_value, value);
        m_defaults.set(m_key, value.wireObject().toVariantMap());
    }
    emit changed(*previous, value);
    return previous;
}

QCoro::Task<ActiveMediaServerStore::Refresh>
ActiveMediaServerStore::refreshFromServer(ActiveMediaServerClient client, QString reason)
{
    const QPointer<ActiveMediaServerStore> self(this);
    std::optional<ActiveMediaServer> read;
    std::exception_ptr error;
    try {
        read = co_await client.fetch();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        throw platform::HttpError::cancelled();

    if (error) {
        AppLogger::shared().warning(
            u"Could not read the active media server on %1: %2. Keeping %3"_s.arg(
                reason, describe(error), current().displayName()));
        Refresh failed {std::nullopt, error};
        co_return failed;
    }
    const std::optional<ActiveMediaServer> previous = update(*read);
    if (!previous) {
        AppLogger::shared().debug(
            u"Active media server is %1, unchanged, read from the server on %2"_s.arg(
                read->displayName(), reason));
    } else {
        AppLogger::shared().info(
            u"Active media server is now %1 (was %2), read from the server on %3"_s.arg(
                read->displayName(), previous->displayName(), reason));
    }
    Refresh succeeded {read, nullptr};
    co_return succeeded;
}

QCoro::Task<ActiveMediaServer> ActiveMediaServerStore::switchServer(ActiveMediaServer value,
                                                                    ActiveMediaServerClient client)
{
    const QPointer<ActiveMediaServerStore> self(this);
    const ActiveMediaServer answered = co_await client.put(value);
    if (!self)
        throw platform::HttpError::cancelled();
    update(answered);
    AppLogger::shared().info(
        u"Switched the household's media server to %1"_s.arg(answered.displayName()));
    co_return answered;
}

} // namespace kivora
