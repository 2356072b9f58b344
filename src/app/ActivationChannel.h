#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace kivora::app {

// How a copy that steps aside reaches the running one: a local socket of this user. The running
// copy listens and shows its window when asked, so launching Kivora again always brings it
// forward, also on a desktop without a tray.
class ActivationChannel : public QObject
{
    Q_OBJECT

public:
    // "kivora-<uid>": one per user, since copies of other users never step aside for each other.
    static QString defaultName();

    explicit ActivationChannel(const QString &name = defaultName(), QObject *parent = nullptr);
    ~ActivationChannel() override;

    // Starts listening, taking the name over from a copy that ended without closing it.
    bool listen();

    // Asks the copy listening on `name` to show its window; false when none answered within a
    // second.
    static bool askToShowWindow(const QString &name = defaultName());

signals:
    void showWindowRequested();

private:
    QString m_name;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace kivora::app
