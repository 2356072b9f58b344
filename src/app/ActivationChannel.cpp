#include "app/ActivationChannel.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora::app {

namespace {
const QByteArray kShowWindow = QByteArrayLiteral("show-window\n");
constexpr int kWaitMs = 1000;
} // namespace

QString ActivationChannel::defaultName()
{
    return u"kivora-%1"_s.arg(::getuid());
}

ActivationChannel::ActivationChannel(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_server(std::make_unique<QLocalServer>())
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine(64) == kShowWindow)
                    emit showWindowRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

ActivationChannel::~ActivationChannel() = default;

bool ActivationChannel::listen()
{
    if (m_server->listen(m_name))
        return true;
    // A socket file left by a copy that crashed blocks the name; nobody answers on it.
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

bool ActivationChannel::askToShowWindow(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(kShowWindow);
    const bool written = socket.waitForBytesWritten(kWaitMs);
    socket.disconnectFromServer();
    return written;
}

} // namespace kivora::app
