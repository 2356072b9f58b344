#include "platform/VolumeMounts.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

namespace {
Q_LOGGING_CATEGORY(lcMounts, "kivora.platform.mounts")
} // namespace

MountTableWatcher::MountTableWatcher(QObject *parent)
    : MountTableWatcher(u"/proc/self/mountinfo"_s, parent)
{ }

MountTableWatcher::MountTableWatcher(const QString &mountInfoPath, QObject *parent)
    : VolumeMounts(parent)
    , m_fd(::open(QFile::encodeName(mountInfoPath).constData(), O_RDONLY | O_CLOEXEC))
{
    if (m_fd < 0) {
        qCWarning(lcMounts) << "Cannot watch the mount table" << mountInfoPath;
        return;
    }
    m_mountPoints = mountPoints(readTable());
    // The kernel reports a changed mount table as an exceptional condition (POLLPRI).
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountTableWatcher::check);
}

MountTableWatcher::~MountTableWatcher()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

QSet<QByteArray> MountTableWatcher::mountPoints(const QByteArray &mountInfo)
{
    QSet<QByteArray> points;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4)
            points.insert(fields.at(4));
    }
    return points;
}

void MountTableWatcher::check()
{
    const QSet<QByteArray> now = mountPoints(readTable());
    const bool added = !(now - m_mountPoints).isEmpty();
    m_mountPoints = now;
    if (added)
        emit volumeMounted();
}

QByteArray MountTableWatcher::readTable() const
{
    QByteArray table;
    if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) < 0)
        return table;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        table.append(buffer, got);
    }
    return table;
}

} // namespace kivora::platform
