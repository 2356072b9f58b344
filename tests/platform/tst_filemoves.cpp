#include "platform/FileMoves.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <sys/mount.h>
#include <sys/stat.h>
#include <utime.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(bytes);
}

QStringList hiddenNames(const QString &folder)
{
    return QDir(folder)
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
        .filter(QRegularExpression(u"^\\."_s));
}

// A file system of its own, so that a move has to cross devices; unmounted with the object.
class Mount
{
public:
    Mount(const QString &options, const QString &type = u"tmpfs"_s, const QString &source = {})
    {
        m_ok = m_folder.isValid()
            && ::mount(QFile::encodeName(source.isEmpty() ? type : source).constData(),
                       QFile::encodeName(m_folder.path()).constData(),
                       QFile::encodeName(type).constData(), 0,
                       QFile::encodeName(options).constData())
                == 0;
    }
    ~Mount()
    {
        if (m_ok)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    bool ok() const { return m_ok; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    bool m_ok = false;
};

FileMoveSteps refusing(bool noReplaceFlag, bool links)
{
    FileMoveSteps steps = FileMoveSteps::system();
    if (noReplaceFlag)
        steps.renameNoReplace = [](const QByteArray &, const QByteArray &) {
            return EINVAL;
        };
    if (links)
        steps.link = [](const QByteArray &, const QByteArray &) {
            return EPERM;
        };
    return steps;
}

} // namespace

class TestFileMoves : public QObject
{
    Q_OBJECT

private slots:
    void sameDeviceMoveNeverReplaces_data()
    {
        QTest::addColumn<bool>("refuseNoReplace");
        QTest::addColumn<bool>("refuseLinks");
        QTest::addColumn<bool>("destinationTaken");
        for (const auto &[name, flag, links] :
             {std::tuple {"no-replace rename", false, false},
              std::tuple {"flag refused, hard link", true, false},
              std::tuple {"flag and links refused, checked rename", true, true}}) {
            QTest::addRow("%s, free", name) << flag << links << false;
            QTest::addRow("%s, taken", name) << flag << links << true;
        }
    }
    void sameDeviceMoveNeverReplaces()
    {
        QFETCH(bool, refuseNoReplace);
        QFETCH(bool, refuseLinks);
        QFETCH(bool, destinationTaken);
        test::TempFolder folder;
        const QString from = folder.write(u"in/Show.S01E02.mkv"_s, "incoming");
        const QString to = folder.filePath(u"Show - S01E02.mkv"_s);
        if (destinationTaken)
            folder.write(u"Show - S01E02.mkv"_s, "incumbent");

        const FileMoveResult result =
            moveFileNoReplace(from, to, refusing(refuseNoReplace, refuseLinks));

        if (destinationTaken) {
            QCOMPARE(result.outcome, FileMoveResult::Outcome::failed);
            QCOMPARE(result.error, EEXIST);
            QCOMPARE(contentsOf(from), "incoming");
            QCOMPARE(contentsOf(to), "incumbent");
        } else {
            QCOMPARE(result.outcome, FileMoveResult::Outcome::moved);
            QVERIFY(!QFileInfo::exists(from));
            QCOMPARE(contentsOf(to), "incoming");
            QCOMPARE(fileIdentity(to)->linkCount, 1u);
        }
    }

    void crossDeviceMoveKeepsTimesAndPermissions()
    {
        Mount other(u"size=4m"_s);
        if (!other.ok())
            QSKIP("mounting a tmpfs is not permitted here; the cross-device move is untested");
        test::TempFolder folder;
        const QByteArray payload(300 * 1024, 'x');
        const QString from = folder.write(u"Film.mkv"_s, payload);
        QCOMPARE(::chmod(QFile::encodeName(from).constData(), 0640), 0);
        const struct utimbuf old
        {
            1'600'000'000, 1'600'000'000
        };
        QCOMPARE(::utime(QFile::encodeName(from).constData(), &old), 0);

        const FileMoveResult result = moveFileNoReplace(from, other.filePath(u"Film.mkv"_s));

        QCOMPARE(result.outcome, FileMoveResult::Outcome::moved);
        QVERIFY(!QFileInfo::exists(from));
        const QFileInfo placed(other.filePath(u"Film.mkv"_s));
        QCOMPARE(contentsOf(placed.filePath()), payload);
        QCOMPARE(placed.lastModified().toSecsSinceEpoch(), 1'600'000'000);
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(placed.filePath()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, 0640u);
        QCOMPARE(hiddenNames(other.path()), QStringList());
    }

    // Whatever interrupts a copy to another file system, the file is at its source or whole at
    // its destination, and the working copy is gone.
    void interruptedCrossDeviceMove_data()
    {
        QTest::addColumn<QString>("interruption");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("placed");
        QTest::newRow("disk full") << u"disk full"_s << ENOSPC << false;
        QTest::newRow("write refused") << u"write refused"_s << EFBIG << false;
        QTest::newRow("source still growing") << u"grows"_s << EBUSY << false;
        QTest::newRow("destination appears") << u"destination appears"_s << EEXIST << false;
        QTest::newRow("source deleted meanwhile") << u"source deleted"_s << 0 << true;
    }
    void interruptedCrossDeviceMove()
    {
        QFETCH(QString, interruption);
        QFETCH(int, error);
        QFETCH(bool, placed);
        Mount other(interruption == u"disk full"_s ? u"size=64k"_s : u"size=4m"_s);
        if (!other.ok())
            QSKIP("mounting a tmpfs is not permitted here; the cross-device move is untested");
        test::TempFolder folder;
        const QByteArray payload(256 * 1024, 'v');
        const QString from = folder.write(u"Show.S01E02.mkv"_s, payload);
        const QString to = other.filePath(u"Show - S01E02.mkv"_s);
        FileMoveSteps steps = FileMoveSteps::system();
        if (interruption == u"grows"_s)
            steps.afterCopy = [&] {
                append(from, "more");
            };
        if (interruption == u"destination appears"_s)
            steps.afterCopy = [&] {
                append(to, "someone else's");
            };
        if (interruption == u"source deleted"_s)
            steps.afterCopy = [&] {
                QFile::remove(from);
            };
        std::optional<test::FileSizeLimit> limit;
        if (interruption == u"write refused"_s)
            limit.emplace(100 * 1024);

        const FileMoveResult result = moveFileNoReplace(from, to, steps);
        limit.reset();

        QCOMPARE(result.placed(), placed);
        QCOMPARE(result.error, error);
        if (placed) {
            QCOMPARE(contentsOf(to), payload);
        } else {
            QVERIFY(contentsOf(from).startsWith(payload));
            if (interruption == u"destination appears"_s)
                QCOMPARE(contentsOf(to), "someone else's");
            else
                QVERIFY(!QFileInfo::exists(to));
        }
        QCOMPARE(hiddenNames(other.path()), QStringList());
    }

    void sourceThatCannotBeRemovedIsKept()
    {
        Mount source(u"size=1m"_s);
        Mount destination(u"size=1m"_s);
        if (!source.ok() || !destination.ok())
            QSKIP("mounting a tmpfs is not permitted here; the cross-device move is untested");
        QFile file(source.filePath(u"Film.mkv"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("film");
        file.close();
        QCOMPARE(::mount("tmpfs", QFile::encodeName(source.path()).constData(), "tmpfs",
                         MS_REMOUNT | MS_RDONLY, nullptr),
                 0);

        const FileMoveResult result =
            moveFileNoReplace(file.fileName(), destination.filePath(u"Film.mkv"_s));

        QCOMPARE(result.outcome, FileMoveResult::Outcome::copiedSourceKept);
        QCOMPARE(contentsOf(destination.filePath(u"Film.mkv"_s)), "film");
        QCOMPARE(contentsOf(file.fileName()), "film");
    }

    void caseSensitivityIsProbed()
    {
        test::TempFolder folder;
        QCOMPARE(folderIsCaseSensitive(folder.path()), std::optional<bool>(true));
        QCOMPARE(folderIsCaseSensitive(folder.filePath(u"missing"_s)), std::nullopt);
        QCOMPARE(hiddenNames(folder.path()), QStringList());
    }

    void caseInsensitiveVolumeIsRecognised()
    {
        test::TempFolder images;
        const QString image = images.write(u"fat.img"_s, QByteArray(2 * 1024 * 1024, '\0'));
        const QString mkfs = QStandardPaths::findExecutable(u"mkfs.vfat"_s);
        if (mkfs.isEmpty() || QProcess::execute(mkfs, {u"-q"_s, image}) != 0)
            QSKIP("mkfs.vfat is missing; the case-insensitive volume is untested");
        Mount fat(u"loop"_s, u"vfat"_s, image);
        if (!fat.ok())
            QSKIP("mounting a vfat image is not permitted here; the case-insensitive volume is "
                  "untested");
        QCOMPARE(folderIsCaseSensitive(fat.path()), std::optional<bool>(false));
    }

    void oldLeftoversGoToTheTrash()
    {
        test::TempFolder folder;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString oldCase = folder.write(u".kivo-case-1.mkv"_s, "a");
        const QString oldIncoming = folder.write(u".kivo-incoming-2.mkv"_s, "b");
        const QString recent = folder.write(u".kivo-incoming-3.mkv"_s, "c");
        const QString other = folder.write(u".hidden-old.mkv"_s, "d");
        const struct utimbuf twoDaysAgo
        {
            now.toSecsSinceEpoch() - 2 * 86400, now.toSecsSinceEpoch() - 2 * 86400
        };
        for (const QString &path : {oldCase, oldIncoming, other})
            QCOMPARE(::utime(QFile::encodeName(path).constData(), &twoDaysAgo), 0);

        QCOMPARE(sweepLeftoverTemporaries(folder.path(), now), 2);
        QVERIFY(!QFileInfo::exists(oldCase));
        QVERIFY(!QFileInfo::exists(oldIncoming));
        QVERIFY(QFileInfo::exists(recent));
        QVERIFY(QFileInfo::exists(other));
    }
};

} // namespace kivora::platform

QTEST_GUILESS_MAIN(kivora::platform::TestFileMoves)
#include "tst_filemoves.moc"
