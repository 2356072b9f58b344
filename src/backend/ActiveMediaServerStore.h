#pragma once

#include "backend/ActiveMediaServerClient.h"
#include "core/models/ActiveMediaServer.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace kivora {

namespace platform {
class UserDefaults;
}

// The household's media server as this machine last knew it, readable at once from any thread.
// It starts from the copy kept in the settings (Plex without a server when there is none or it
// no longer reads), and every change is written there before anyone can read it, then announced
// once by changed().
class ActiveMediaServerStore : public QObject
{
    Q_OBJECT

public:
    // What a refresh read, or why it could not.
    struct Refresh
    {
        std::optional<ActiveMediaServer> value;
        std::exception_ptr error; // set when value is not
    };

    // The standard settings, key "activeMediaServer".
    static ActiveMediaServerStore &shared();

    // `defaults` must outlive the store.
    ActiveMediaServerStore(platform::UserDefaults &defaults, QString key,
                           QObject *parent = nullptr);

    [[nodiscard]] ActiveMediaServer current() const;
    // Keeps `value`; returns the value it replaced, or nothing (and writes and announces nothing)
    // when it equals the one kept. Any thread; changed() is emitted on the caller's thread after
    // the lock is released.
    std::optional<ActiveMediaServer> update(const ActiveMediaServer &value);

    // Reads the backend and keeps what it says; a failure is logged and leaves the kept value
    // alone. `reason` completes the log lines ("launch", "periodic check"). Main thread.
    QCoro::Task<Refresh> refreshFromServer(ActiveMediaServerClient client, QString reason);
    // Writes the backend and keeps the value it answers with; a failure is thrown and changes
    // nothing here. Main thread.
    QCoro::Task<ActiveMediaServer> switchServer(ActiveMediaServer value,
                                                ActiveMediaServerClient client);

signals:
    void changed(const kivora::ActiveMediaServer &previous,
                 const kivora::ActiveMediaServer &current);

private:
    mutable QMutex m_lock;
    ActiveMediaServer m_value; // guarded by m_lock
    platform::UserDefaults &m_defaults;
    const QString m_key;
};

} // namespace kivora
