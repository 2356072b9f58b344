#include "app/ActivationChannel.h"
#include "app/SecondInstanceWatch.h"
#include "core/AppLogger.h"
#include "platform/ManualClock.h"
#include "support/LogWatch.h"
#include "support/TaskProbe.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace kivora;
using namespace kivora::app;
using namespace Qt::Literals::StringLiterals;
using Instance = SecondInstanceWatch::Instance;

namespace {

const QString kDevelopment = u"/home/dev/kivora/build/src/app/kivora"_s;

Instance installed(qint64 pid, quint64 start)
{
    return {pid, SecondInstanceWatch::installedPath(), start};
}

Instance development(qint64 pid, quint64 start)
{
    return {pid, kDevelopment, start};
}

} // namespace

class TestSecondCopy : public QObject
{
    Q_OBJECT

private slots:
    void stepAside_data()
    {
        QTest::addColumn<Instance>("own");
        QTest::addColumn<QList<Instance>>("others");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("stepsAside");

        QTest::newRow("alone") << development(10, 5) << QList<Instance> {} << false << false;
        QTest::newRow("installed copy, development copy started earlier")
            << installed(20, 9) << QList<Instance> {development(10, 5)} << false << false;
        QTest::newRow("development copy, installed copy started later")
            << development(10, 5) << QList<Instance> {installed(20, 9)} << false << true;
        QTest::newRow("second development copy")
            << development(20, 9) << QList<Instance> {development(10, 5)} << false << true;
        QTest::newRow("first development copy")
            << development(10, 5) << QList<Instance> {development(20, 9)} << false << false;
        QTest::newRow("second installed copy")
            << installed(20, 9) << QList<Instance> {installed(10, 5)} << false << true;
        QTest::newRow("second copy allowed")
            << development(20, 9) << QList<Instance> {development(10, 5)} << true << false;
    }

    void stepAside()
    {
        QFETCH(Instance, own);
        QFETCH(QList<Instance>, others);
        QFETCH(bool, allowed);
        QFETCH(bool, stepsAside);
        QCOMPARE(SecondInstanceWatch::shouldStepAside(own, others, allowed), stepsAside);
    }

    // Each copy sees the other; exactly one of them must keep running.
    void copiesStartedTogetherLeaveOne_data()
    {
        QTest::addColumn<Instance>("first");
        QTest::addColumn<Instance>("second");

        QTest::newRow("same start tick, development")
            << development(700, 42) << development(512, 42);
        QTest::newRow("same start tick, installed") << installed(4096, 42) << installed(512, 42);
        QTest::newRow("one tick apart") << development(512, 43) << development(4096, 42);
    }

    void copiesStartedTogetherLeaveOne()
    {
        QFETCH(Instance, first);
        QFETCH(Instance, second);
        const bool firstSteps = SecondInstanceWatch::shouldStepAside(first, {second}, false);
        const bool secondSteps = SecondInstanceWatch::shouldStepAside(second, {first}, false);
        QVERIFY(firstSteps != secondSteps);
    }

    void onlyExactlyOneAllowsASecondCopy_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("1") << u"1"_s << true;
        QTest::newRow("true") << u"true"_s << false;
        QTest::newRow("01") << u"01"_s << false;
        QTest::newRow("1 with a blank") << u"1 "_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void onlyExactlyOneAllowsASecondCopy()
    {
        QFETCH(QString, value);
        QFETCH(bool, allowed);
        QProcessEnvironment environment;
        environment.insert(u"KIVO_ALLOW_SECOND_COPY"_s, value);
        QCOMPARE(SecondInstanceWatch::allowSecondCopy(environment), allowed);
        QVERIFY(!SecondInstanceWatch::allowSecondCopy(QProcessEnvironment()));
    }

    void copiesAreFoundInTheProcessTable()
    {
        test::TempFolder proc;
        const auto process = [&proc](qint64 pid, const QString &executable,
                                     const QByteArray &stat) {
            const QString folder = proc.mkdir(QString::number(pid));
            QVERIFY(QFile::link(executable, folder + u"/exe"_s));
            proc.write(QString::number(pid) + u"/stat"_s, stat);
        };
        // The command name may hold blanks and ")"; the start time is the 22nd field.
        process(512, kDevelopment,
                "512 (kiv ora)) S 1 512 512 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 777 0 0\n");
        process(4096, kDevelopment,
                "4096 (kivora) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 "
                "901 20 21\n");
        process(300, u"/usr/bin/other"_s,
                "300 (other) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 "
                "17 18 5 20 21\n");
        process(301, kDevelopment, "301 (kivora) S cut short\n");
        proc.write(u"self-status"_s, "not a process");

        QList<Instance> found =
            platform::RunningCopies::find(proc.path(), kDevelopment, ::getuid());
        std::sort(found.begin(), found.end(),
                  [](const Instance &a, const Instance &b) { return a.pid < b.pid; });
        QCOMPARE(found, (QList<Instance> {development(512, 777), development(4096, 901)}));
        QVERIFY(platform::RunningCopies::find(proc.path(), kDevelopment, ::getuid() + 1).isEmpty());
    }

    void warningNamesEveryOtherCopy()
    {
        QCOMPARE(SecondInstanceWatch::warningText({}), std::nullopt);
        QCOMPARE(SecondInstanceWatch::warningText({development(512, 1)}),
                 u"2 copies of Kivora are running: this one plus pid 512 (%1). Every timer is "
                 "per-process, so polls, heartbeats and server writes are happening 2x, and the "
                 "caches in the shared container are last-writer-wins between them."_s.arg(
                     kDevelopment));
        QCOMPARE(SecondInstanceWatch::rememberedValue({development(512, 1), installed(4096, 2)}),
                 u"4096,512"_s);
    }

    void periodicCheckLogsOnlyChanges()
    {
        QList<QList<Instance>> scans {
            {development(512, 1)},
            {development(512, 1)},
            {installed(4096, 2), development(512, 1)},
            {development(512, 1), installed(4096, 2)},
            {},
            {},
        };
        AppLogger::shared().forgetLastLogged(u"second-instance-watch"_s);
        const test::LogWatch watch;
        platform::ManualClock clock;
        platform::CancellationSource stop;
        int checks = 0;
        const auto probe = test::start(SecondInstanceWatch::watchForOtherCopies(
            [&] { return scans.value(checks++); }, &clock, &AppLogger::shared(), stop.token()));
        for (int i = 1; i < scans.size(); ++i)
            clock.advance(std::chrono::seconds(300));
        QCOMPARE(checks, scans.size());
        const QStringList lines = watch.lines();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith(u"[WARNING] 2 copies of Kivora are running"_s));
        QVERIFY(lines.at(1).startsWith(u"[WARNING] 3 copies of Kivora are running"_s));
        QCOMPARE(lines.at(2), u"[INFO] This is the only copy of Kivora running."_s);
        clock.advance(std::chrono::seconds(299));
        QCOMPARE(checks, scans.size());
        stop.cancel();
        QTRY_VERIFY(probe->done);
    }

    void aSecondLaunchShowsTheRunningWindow()
    {
        const QString name = u"kivora-test-%1"_s.arg(QCoreApplication::applicationPid());
        QVERIFY(!ActivationChannel::askToShowWindow(name));
        ActivationChannel running(name);
        QVERIFY(running.listen());
        QSignalSpy shown(&running, &ActivationChannel::showWindowRequested);
        QVERIFY(ActivationChannel::askToShowWindow(name));
        QVERIFY(shown.wait());
    }
};

QTEST_GUILESS_MAIN(TestSecondCopy)
#include "tst_secondcopy.moc"
