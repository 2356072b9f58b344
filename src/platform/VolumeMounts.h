#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

class QSocketNotifier;

namespace kivora::platform {

// Tells when a volume was mounted, so folders on it can be looked for again.
class VolumeMounts : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void volumeMounted();
};

// Watches the mount table of this process ("/proc/self/mountinfo"), which the kernel flags as
// changed on every mount and unmount; only a change that adds a mount point is announced.
class MountTableWatcher final : public VolumeMounts
{
    Q_OBJECT

public:
    explicit MountTableWatcher(QObject *parent = nullptr);
    // `mountInfoPath` for tests; a file that cannot be opened is watched for nothing.
    explicit MountTableWatcher(const QString &mountInfoPath, QObject *parent = nullptr);
    ~MountTableWatcher() override;

    // The mount points of a mount table in the mountinfo format (the fifth field of each line).
    static QSet<QByteArray> mountPoints(const QByteArray &mountInfo);

    // Reads the table again and announces a mount when a mount point was added.
    void check();

private:
    QByteArray readTable() const;

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QSet<QByteArray> m_mountPoints;
};

} // namespace kivora::platform
