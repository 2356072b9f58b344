#include "renamer/RenamerError.h"
#include "renamer/files/SafeFileMoves.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <unistd.h>
#include <utime.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Real file operations, except the calls a test marks as failing (counted from 1).
class ScriptedFiles : public FileOperations
{
public:
    QSet<int> failingMoves;
    bool failTrash = false;
    int moves = 0;
    QStringList trashed;

    bool move(const QString &from, const QString &to) override
    {
        if (failingMoves.contains(++moves))
            throw FileOperationError(u"move %1 refused"_s.arg(moves));
        return FileOperations::move(from, to);
    }
    void moveToTrash(const QString &path) override
    {
        if (failTrash)
            throw FileOperationError(u"no Trash here"_s);
        FileOperations::moveToTrash(path);
        trashed.append(QFileInfo(path).fileName());
    }
};

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setAge(const QString &path, int seconds)
{
    const qint64 when = QDateTime::currentSecsSinceEpoch() - seconds;
    const struct utimbuf times
    {
        when, when
    };
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

class TestSafeFileMoves : public QObject
{
    Q_OBJECT

private slots:
    void stagedSwap_data()
    {
        QTest::addColumn<QSet<int>>("failingMoves");
        QTest::addColumn<bool>("failTrash");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("namesAfter");
        QTest::addColumn<QStringList>("trashed");
        const QStringList untouched {u"Show S01E02 720p.mkv"_s, u"incoming.mkv"_s};
        QTest::newRow("swapped") << QSet<int>() << false << QString()
                                 << QStringList {u"Show - S01E02.mkv"_s}
                                 << QStringList {u"Show S01E02 720p.mkv"_s};
        QTest::newRow("staging refused")
            << QSet<int> {1} << false << u"move 1 refused"_s << untouched << QStringList();
        QTest::newRow("Trash refused, undone")
            << QSet<int>() << true << u"no Trash here"_s << untouched << QStringList();
        QTest::newRow("Trash and undo refused")
            << QSet<int> {2} << true
            << u"could not clear the file being replaced, and could not undo the staging either"_s
            << QStringList {u".kivo-incoming-"_s, u"Show S01E02 720p.mkv"_s} << QStringList();
        QTest::newRow("final move refused")
            << QSet<int> {2} << false
            << u"the file being replaced was moved to the trash but the new one could not be "
               u"renamed into place: move 2 refused"_s
            << QStringList {u".kivo-incoming-"_s} << QStringList {u"Show S01E02 720p.mkv"_s};
    }
    void stagedSwap()
    {
        QFETCH(QSet<int>, failingMoves);
        QFETCH(bool, failTrash);
        QFETCH(QString, error);
        QFETCH(QStringList, namesAfter);
        QFETCH(QStringList, trashed);
        test::TempFolder folder;
        const QString existing = folder.write(u"Show S01E02 720p.mkv"_s, "old");
        const QString incoming = folder.write(u"incoming.mkv"_s, "new");
        const QString destination = folder.filePath(u"Show - S01E02.mkv"_s);
        ScriptedFiles files;
        files.failingMoves = failingMoves;
        files.failTrash = failTrash;

        QString thrown;
        try {
            QCOMPARE(StagedSwap::replace(existing, incoming, destination, files), destination);
            QCOMPARE(contentsOf(destination), "new");
        } catch (const FileOperationError &e) {
            thrown = e.description();
        } catch (const RenamerError &e) {
            QCOMPARE(e.errorCase(), RenamerError::Case::fileNotProcessable);
            thrown = e.reason();
            // The text names the hidden file the incoming copy waits under.
            const QString staged = namesIn(folder.path()).first();
            QVERIFY(staged.startsWith(u".kivo-incoming-"_s));
            QCOMPARE(thrown,
                     u"The replacement could not be put in place. Your file is safe at '%1' — "
                     u"rename it to 'Show - S01E02.mkv' to finish. (%2)"_s.arg(
                         folder.filePath(staged), error));
            QCOMPARE(contentsOf(folder.filePath(staged)), "new");
            thrown = error;
        }
        QCOMPARE(thrown, error);
        QStringList names = namesIn(folder.path());
        for (QString &name : names)
            if (name.startsWith(u".kivo-incoming-"_s))
                name = u".kivo-incoming-"_s;
        QCOMPARE(names, namesAfter);
        QCOMPARE(files.trashed, trashed);
    }

    // Where letter case is ignored, the copy "already there" can be the incoming file itself.
    // A move into a folder that is gone says so by its code, which callers tell failures by.
    void aMoveIntoAMissingFolderCarriesItsCode()
    {
        test::TempFolder folder;
        const QString incoming = folder.write(u"Heat.mkv"_s, "video");
        FileOperations files;
        int code = 0;
        try {
            files.move(incoming, folder.filePath(u"Films/Heat (1995).mkv"_s));
        } catch (const FileOperationError &e) {
            code = e.systemError();
        }
        QCOMPARE(code, ENOENT);
        QVERIFY(QFile::exists(incoming));
    }

    void stagedSwapNeverTrashesTheIncomingFile()
    {
        test::TempFolder folder;
        const QString incoming = folder.write(u"Movie.mkv"_s, "only copy");
        const QString otherName = folder.filePath(u"MOVIE.mkv"_s);
        QCOMPARE(::link(QFile::encodeName(incoming).constData(),
                        QFile::encodeName(otherName).constData()),
                 0);
        ScriptedFiles files;

        QVERIFY_THROWS_EXCEPTION(RenamerError,
                                 StagedSwap::replace(otherName, incoming, otherName, files));
        QVERIFY(files.trashed.isEmpty());
        QCOMPARE(contentsOf(incoming), "only copy");
    }

    void renameViaTemporaryName_data()
    {
        QTest::addColumn<QSet<int>>("failingMoves");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("leftAs");
        QTest::newRow("renamed") << QSet<int>() << QString() << u"movie.mkv"_s;
        QTest::newRow("first move refused")
            << QSet<int> {1} << u"move 1 refused"_s << u"Movie.mkv"_s;
        QTest::newRow("second move refused, restored")
            << QSet<int> {2} << u"move 2 refused"_s << u"Movie.mkv"_s;
        QTest::newRow("second move and restore refused")
            << QSet<int> {2, 3}
            << u"the name's letter case could not be changed, and the original name could not "
               u"be restored"_s
            << u".kivo-case-"_s;
    }
    void renameViaTemporaryName()
    {
        QFETCH(QSet<int>, failingMoves);
        QFETCH(QString, error);
        QFETCH(QString, leftAs);
        test::TempFolder folder;
        const QString from = folder.write(u"Movie.mkv"_s, "film");
        ScriptedFiles files;
        files.failingMoves = failingMoves;

        QString thrown;
        try {
            QCOMPARE(CaseOnlyRename::renameViaTemporaryName(from, folder.filePath(u"movie.mkv"_s),
                                                            files),
                     folder.filePath(u"movie.mkv"_s));
        } catch (const FileOperationError &e) {
            thrown = e.description();
        } catch (const RenamerError &e) {
            QVERIFY(e.reason().endsWith(u"(%1)"_s.arg(error)));
            QVERIFY(e.reason().contains(folder.filePath(namesIn(folder.path()).first())));
            thrown = error;
        }
        QCOMPARE(thrown, error);
        const QStringList names = namesIn(folder.path());
        QCOMPARE(names.size(), 1);
        QVERIFY2(names.first().startsWith(leftAs), qPrintable(names.first()));
        if (leftAs.startsWith(u'.'))
            QVERIFY(names.first().endsWith(u".mkv"_s));
    }

    void keptFileRenamedInPlace_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("renamed with its sidecar")
            << u"Show - S01E02.mkv"_s << u"Show - S01E02.mkv"_s
            << QStringList {u"Other.mkv"_s, u"Show - S01E02.en.srt"_s, u"Show - S01E02.mkv"_s};
        QTest::newRow("name taken")
            << u"Other.mkv"_s << u"Show.S01E02.mkv"_s
            << QStringList {u"Other.mkv"_s, u"Show.S01E02.en.srt"_s, u"Show.S01E02.mkv"_s};
        QTest::newRow("other folder")
            << u"sub/Show - S01E02.mkv"_s << u"Show.S01E02.mkv"_s
            << QStringList {u"Other.mkv"_s, u"Show.S01E02.en.srt"_s, u"Show.S01E02.mkv"_s};
        // A folder that keeps letter case holds both spellings as two names.
        QTest::newRow("case change where case counts")
            << u"show.s01e02.mkv"_s << u"show.s01e02.mkv"_s
            << QStringList {u"Other.mkv"_s, u"show.s01e02.en.srt"_s, u"show.s01e02.mkv"_s};
    }
    void keptFileRenamedInPlace()
    {
        QFETCH(QString, to);
        QFETCH(QString, result);
        QFETCH(QStringList, names);
        test::TempFolder folder;
        const QString from = folder.write(u"Show.S01E02.mkv"_s, "episode");
        folder.write(u"Show.S01E02.en.srt"_s);
        folder.write(u"Other.mkv"_s);
        folder.mkdir(u"sub"_s);
        ScriptedFiles files;

        QVERIFY(!CaseOnlyRename::isCaseOnlyChange(from, folder.filePath(to)));
        QCOMPARE(CaseOnlyRename::move(from, folder.filePath(to), files), folder.filePath(result));
        QCOMPARE(namesIn(folder.path()), names);
        QCOMPARE(contentsOf(folder.filePath(result)), "episode");
    }

    void hardLinkedImport_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("found");
        QTest::newRow("one name") << QStringList() << QString();
        QTest::newRow("hidden or not a video")
            << QStringList {u".hidden.mkv"_s, u"Show.nfo"_s} << QString();
        QTest::newRow("first by name")
            << QStringList {u"b.mkv"_s, u"a.MP4"_s, u".a.mkv"_s} << u"a.MP4"_s;
    }
    void hardLinkedImport()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, found);
        test::TempFolder folder;
        const QString download = folder.write(u"downloads/Show.S01E02.mkv"_s, "x");
        const QString library = folder.mkdir(u"library"_s);
        folder.write(u"library/0-unrelated.mkv"_s, "x");
        for (const QString &name : links)
            QCOMPARE(::link(QFile::encodeName(download).constData(),
                            QFile::encodeName(QDir(library).filePath(name)).constData()),
                     0);

        const auto other = HardLinkedImport::otherName(download, library);
        QCOMPARE(other.value_or(QString()),
                 found.isEmpty() ? QString() : QDir(library).filePath(found));
    }

    void failedMoveOutcome_data()
    {
        QTest::addColumn<bool>("sourceLeft");
        QTest::addColumn<QStringList>("placed");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<std::optional<int>>("season");
        QTest::addColumn<QString>("landed");
        QTest::addColumn<bool>("stillAtSource");
        const auto none = std::optional<int>();
        QTest::newRow("source still there")
            << true << QStringList {u"Film.mkv"_s} << 60 << none << QString() << true;
        QTest::newRow("film, one recent video")
            << false << QStringList {u"Film.mkv"_s} << 300 << none << u"Film.mkv"_s << false;
        QTest::newRow("film, one old video")
            << false << QStringList {u"Film.mkv"_s} << 1200 << none << QString() << false;
        QTest::newRow("film, two videos") << false << QStringList {u"Film.mkv"_s, u"Film 2.mp4"_s}
                                          << 60 << none << QString() << false;
        QTest::newRow("episode, recent match")
            << false << QStringList {u"Show - S02E03 - Title.mkv"_s} << 60 << std::optional<int>(2)
            << u"Show - S02E03 - Title.mkv"_s << false;
        QTest::newRow("episode, only another episode")
            << false << QStringList {u"Show - S02E13.mkv"_s} << 60 << std::optional<int>(2)
            << QString() << false;
        QTest::newRow("at the destination itself")
            << false << QStringList {u"Wanted.mkv"_s} << 5000 << std::optional<int>(2)
            << u"Wanted.mkv"_s << false;
    }
    void failedMoveOutcome()
    {
        QFETCH(bool, sourceLeft);
        QFETCH(QStringList, placed);
        QFETCH(int, ageSeconds);
        QFETCH(std::optional<int>, season);
        QFETCH(QString, landed);
        QFETCH(bool, stillAtSource);
        test::TempFolder folder;
        const QString source = folder.filePath(u"in/download.mkv"_s);
        if (sourceLeft)
            folder.write(u"in/download.mkv"_s);
        for (const QString &name : placed)
            setAge(folder.write(u"out/"_s + name), ageSeconds);

        const ExternalMoveOutcome outcome = ExternalMoveOutcome::decide(
            source, folder.filePath(u"out/Wanted.mkv"_s), season, season ? 3 : season);

        using Kind = ExternalMoveOutcome::Kind;
        const Kind expected = stillAtSource ? Kind::sourceStillPresent
            : landed.isEmpty()              ? Kind::vanished
                                            : Kind::landed;
        QCOMPARE(outcome.kind, expected);
        QCOMPARE(outcome.landedAt,
                 landed.isEmpty() ? QString() : folder.filePath(u"out/"_s + landed));
    }

    void fileNameMatchesEpisode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("dotted") << u"show.s01e02.mkv"_s << true;
        QTest::newRow("spaced, no zeros") << u"Show S1 E2.mkv"_s << true;
        QTest::newRow("crossed") << u"show 1x02.mkv"_s << true;
        QTest::newRow("longer episode") << u"show.s01e021.mkv"_s << false;
        QTest::newRow("other episode") << u"s01e12"_s << false;
        QTest::newRow("inside a word") << u"shows01e02.mkv"_s << false;
    }
    void fileNameMatchesEpisode()
    {
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(ExternalMoveOutcome::fileNameMatchesEpisode(name, 1, 2), matches);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestSafeFileMoves)
#include "tst_safefilemoves.moc"
