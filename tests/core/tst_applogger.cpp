#include "core/AppLogger.h"
#include "core/LogStore.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <thread>
#include <vector>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

// The keyed write takes the key, the state, the level and then the message; a call that gives
// the message where the state goes must not compile against some other overload.
template<typename Logger>
concept TakesMessageAsState = requires(Logger &logger)
{
    logger.logIfChanged(QString(), QString(), LogLevel::warning);
};
static_assert(!TakesMessageAsState<AppLogger>);

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList fileLines(const QString &path)
{
    const QString text = QString::fromUtf8(fileBytes(path));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// A logger on a fresh file in a temporary folder, with a store of its own.
struct LoggerFixture
{
    test::TempFolder folder;
    QString path = folder.filePath(u"Kivora.log"_s);
    LogStore store;
    AppLogger logger {path, &store};
};

} // namespace

class TestAppLogger : public QObject
{
    Q_OBJECT

private slots:
    void lineFormat_data()
    {
        QTest::addColumn<LogLevel>("level");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("expectedAfterTime");

        QTest::newRow("warning without category") << LogLevel::warning << u"Queue stalled"_s
                                                  << QString() << u" [WARNING] Queue stalled"_s;
        QTest::newRow("info with category") << LogLevel::info << u"Added to watchlist"_s
                                            << u"WL.8"_s << u" [INFO] [WL.8] Added to watchlist"_s;
        QTest::newRow("empty category keeps its brackets")
            << LogLevel::error << u"Failed"_s << u""_s << u" [ERROR] [] Failed"_s;
        QTest::newRow("message is redacted, category is not")
            << LogLevel::info << u"Connected to 192.168.1.20:8989"_s << u"ER.12"_s
            << u" [INFO] [ER.12] Connected to [REDACTED-IP]"_s;
        QTest::newRow("text beyond ASCII is written as UTF-8")
            << LogLevel::info << u"✅ Created invite: Amélie"_s << QString()
            << u" [INFO] ✅ Created invite: Amélie"_s;
    }

    void lineFormat()
    {
        QFETCH(LogLevel, level);
        QFETCH(QString, message);
        QFETCH(QString, category);
        QFETCH(QString, expectedAfterTime);

        LoggerFixture f;
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        f.logger.log(level, message, category);
        f.logger.flush();
        const qint64 after = QDateTime::currentSecsSinceEpoch();

        QCOMPARE(f.store.entries().size(), 1);
        const QString line = f.store.entries().constFirst();
        static const QRegularExpression stamp(uR"(^\[(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)\])"_s);
        const auto match = stamp.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        const QDateTime time = QDateTime::fromString(match.captured(1), Qt::ISODate);
        QVERIFY(time.toSecsSinceEpoch() >= before && time.toSecsSinceEpoch() <= after);

        const QString expected = match.captured(0) + expectedAfterTime;
        QCOMPARE(line, expected);
        // The file holds the same text, ended by one line feed and nothing else.
        QCOMPARE(fileBytes(f.path), expected.toUtf8() + '\n');
    }

    void debugIsNeverWrittenNorRemembered()
    {
        LoggerFixture f;
        f.logger.debug(u"debug line"_s);
        f.logger.debugIfChanged(u"probe"_s, u"up"_s);
        f.logger.logIfChanged(u"probe"_s, u"up"_s, LogLevel::debug, u"up"_s);
        // The debug calls above stored no state, so this first admitted call is written.
        f.logger.infoIfChanged(u"probe"_s, u"up"_s);
        f.logger.flush();

        QCOMPARE(f.store.entries().size(), 1);
        QVERIFY(f.store.entries().constFirst().endsWith(u"] [INFO] up"_s));
        QCOMPARE(fileLines(f.path).size(), 1);
    }

    void repeatsAreSuppressedPerKey()
    {
        LoggerFixture f;
        for (int i = 0; i < 3; ++i)
            f.logger.infoIfChanged(u"sonarr-client-probe"_s, u"reachable"_s);
        f.logger.infoIfChanged(u"radarr-client-probe"_s, u"reachable"_s); // another key
        f.logger.forgetLastLogged(u"sonarr-client-probe"_s);
        f.logger.infoIfChanged(u"sonarr-client-probe"_s, u"reachable"_s); // forgotten: again
        f.logger.infoIfChanged(u"sonarr-client-probe"_s, u"unreachable"_s); // changed: at once

        // With a separate state, a new wording of the same state stays quiet.
        f.logger.logIfChanged(u"radarr-queue-wide-stall"_s, u"stalled"_s, LogLevel::warning,
                              u"All 4 downloads stalled"_s);
        f.logger.logIfChanged(u"radarr-queue-wide-stall"_s, u"stalled"_s, LogLevel::warning,
                              u"All 5 downloads stalled"_s);
        f.logger.logIfChanged(u"radarr-queue-wide-stall"_s, u"moving"_s, LogLevel::warning,
                              u"Downloads moving again"_s, u"AR.3"_s);
        f.logger.flush();

        QStringList messages;
        for (const QString &line : f.store.entries())
            messages << line.section(u"] "_s, 2);
        const QStringList expected {u"reachable"_s,
                                    u"reachable"_s,
                                    u"reachable"_s,
                                    u"unreachable"_s,
                                    u"All 4 downloads stalled"_s,
                                    u"[AR.3] Downloads moving again"_s};
        QCOMPARE(messages, expected);
        QCOMPARE(fileLines(f.path).size(), expected.size());
    }

    void linesKeepEachCallersOrder()
    {
        LoggerFixture f;
        constexpr int threads = 4;
        constexpr int perThread = 300;
        std::vector<std::thread> callers;
        for (int t = 0; t < threads; ++t) {
            callers.emplace_back([&f, t] {
                for (int i = 0; i < perThread; ++i)
                    f.logger.info(u"line %1"_s.arg(i), u"T%1"_s.arg(t));
            });
        }
        for (auto &caller : callers)
            caller.join();
        f.logger.flush();

        const QStringList lines = fileLines(f.path);
        QCOMPARE(lines.size(), threads * perThread);
        // The store saw exactly what the file got, in the same order.
        QCOMPARE(f.store.entries(), lines);
        std::vector<int> next(threads, 0);
        for (const QString &line : lines) {
            const int t = line.section(u"] ["_s, 2).section(u']', 0, 0).mid(1).toInt();
            QCOMPARE(line.section(u"line "_s, 1).toInt(), next[t]++);
        }
    }

    void failedWriteLosesOnlyThatLine()
    {
        test::TempFolder folder;
        const QString path = folder.filePath(u"later/Kivora.log"_s);
        LogStore store;
        AppLogger logger(path, &store);
        logger.info(u"cannot be written"_s);
        logger.flush();
        QVERIFY(!QFile::exists(path));

        // Once the file can be opened, the next line goes in.
        QVERIFY(QDir().mkpath(folder.filePath(u"later"_s)));
        logger.info(u"written"_s);
        logger.flush();
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.constFirst().endsWith(u"written"_s));
        // The console got both.
        QCOMPARE(store.entries().size(), 2);
    }

    void shortWriteLeavesNoHalfLine()
    {
        LoggerFixture f;
        f.logger.info(u"before"_s);
        f.logger.flush();
        const auto sizeBefore = rlim_t(QFileInfo(f.path).size());

        // Only a few bytes of the next line fit on the disk.
        test::FileSizeLimit fullDisk(sizeBefore + 10);
        f.logger.info(u"this line does not fit on the disk"_s);
        f.logger.flush();
        fullDisk.lift();

        f.logger.info(u"after"_s);
        f.logger.flush();
        const QStringList lines = fileLines(f.path);
        QCOMPARE(lines.size(), 2);
        static const QRegularExpression wholeLine(
            u"^\\[[0-9T:Z-]+\\] \\[INFO\\] (before|after)$"_s);
        for (const QString &line : lines)
            QVERIFY2(wholeLine.match(line).hasMatch(), qPrintable(line));
        // The console got every line.
        QCOMPARE(f.store.entries().size(), 3);
    }

    void clearAndReadTheLog()
    {
        LoggerFixture f;
        f.logger.info(u"first"_s);
        f.logger.warning(u"second"_s);
        const QString text = QCoro::waitFor(f.logger.readLog());
        QCOMPARE(text.count(u'\n'), 2);
        QVERIFY(text.contains(u"] [WARNING] second\n"_s));

        f.logger.clearLog();
        QCOMPARE(QCoro::waitFor(f.logger.readLog()), QString());
        f.logger.info(u"after clearing"_s);
        f.logger.flush();
        QCOMPARE(fileLines(f.path).size(), 1);
        QVERIFY(fileBytes(f.path).startsWith('['));
        // Clearing the file leaves the console alone.
        QCOMPARE(f.store.entries().size(), 3);
    }

    void readLogReplacesInvalidUtf8()
    {
        test::TempFolder folder;
        const QString path = folder.write(u"Kivora.log"_s, "ok \xff\xfe end\n");
        AppLogger logger(path);
        QCOMPARE(QCoro::waitFor(logger.readLog()), u"ok \uFFFD\uFFFD end\n"_s);

        AppLogger missing(folder.filePath(u"missing/Kivora.log"_s));
        QCOMPARE(QCoro::waitFor(missing.readLog()), QString());
    }
};

QTEST_GUILESS_MAIN(TestAppLogger)
#include "tst_applogger.moc"
