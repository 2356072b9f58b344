#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <type_traits>
#include <utility>

namespace kivora::platform {

// A process-wide hub of named notifications ("KivoSettingsDidChange", ...) with a payload, for
// announcements that go from a lower area to whoever listens above it.
//
// post() may be called from any thread; posted() is always emitted on the main (application)
// thread: at once, inside post(), when posting there, and from the main event loop otherwise
// (posts from one thread keep their order). Receivers follow the usual Qt rules, so one living on
// another thread gets the signal queued to its own thread.
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    static NotificationCenter &shared();

    // Moves itself to the main thread when made elsewhere. Tests build their own.
    explicit NotificationCenter(QObject *parent = nullptr);

    void post(const QString &name, const QVariantMap &userInfo = {});

    // Calls `handler` with the payload (or with nothing, if it takes no argument) for every
    // notification called `name`, while `context` lives; the call runs on `context`'s thread.
    template<typename Handler>
    QMetaObject::Connection observe(const QString &name, const QObject *context, Handler handler)
    {
        return connect(this, &NotificationCenter::posted, context,
                       [name, handler = std::move(handler)](const QString &postedName,
                                                            const QVariantMap &userInfo) mutable {
                           if (postedName != name)
                               return;
                           if constexpr (std::is_invocable_v<Handler &, const QVariantMap &>)
                               handler(userInfo);
                           else
                               handler();
                       });
    }

signals:
    void posted(const QString &name, const QVariantMap &userInfo);
};

} // namespace kivora::platform
