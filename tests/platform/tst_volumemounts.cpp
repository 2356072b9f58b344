// The mount-table watcher announces a volume only when a mount point was added.

#include "platform/VolumeMounts.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

namespace {

const QByteArray kRoot = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
const QByteArray kMedia = "40 22 8:17 / /media/usb\\040disk rw shared:9 - ext4 /dev/sdb1 rw\n";

// Written in place, as the kernel's table keeps its file.
void rewrite(const QString &path, const QByteArray &table)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(table);
}

} // namespace

class TestVolumeMounts : public QObject
{
    Q_OBJECT

private slots:
    void onlyAddedMountPointsAreAnnounced()
    {
        test::TempFolder folder;
        const QString table = folder.write(u"mountinfo"_s, kRoot);
        platform::MountTableWatcher watcher(table);
        QSignalSpy mounted(&watcher, &platform::VolumeMounts::volumeMounted);

        watcher.check();
        QCOMPARE(mounted.size(), 0);
        rewrite(table, kRoot + kMedia);
        watcher.check();
        QCOMPARE(mounted.size(), 1);
        rewrite(table, kRoot);
        watcher.check();
        QCOMPARE(mounted.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestVolumeMounts)
#include "tst_volumemounts.moc"
