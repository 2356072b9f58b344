#include "media/MatroskaElementIds.h"
#include "platform/ManualClock.h"
#include "renamer/engine/DurationPreScan.h"
#include "support/MatroskaFixtures.h"
#include "support/TaskProbe.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QTest>

using namespace kivora;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

QString silence(const test::TempFolder &folder, const QString &name, const QString &seconds)
{
    const QString path = folder.filePath(name);
    return test::silentMatroska(path, seconds) ? path : QString();
}

FilePair pairFor(const QString &path)
{
    return {QUrl::fromLocalFile(path), QUrl::fromLocalFile(QFileInfo(path).absolutePath())};
}

} // namespace

class TestDurationPreScan : public QObject
{
    Q_OBJECT

private slots:
    void format_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");

        QTest::newRow("nothing") << 0.0 << u"0m"_s;
        QTest::newRow("a started minute counts in full") << 59.0 << u"1m"_s;
        QTest::newRow("half a second short of 15 minutes") << 899.5 << u"15m"_s;
        QTest::newRow("just under an hour") << 3540.0 << u"59m"_s;
        QTest::newRow("an hour") << 3600.0 << u"1h 0m"_s;
        QTest::newRow("hour and minutes") << 3725.0 << u"1h 3m"_s;
        QTest::newRow("89 minutes 1 second") << 5341.0 << u"1h 30m"_s;
        QTest::newRow("half a second past two hours") << 7200.5 << u"2h 1m"_s;
        QTest::newRow("not a number") << std::nan("") << u"0m"_s;
        QTest::newRow("beyond the integer range") << 1e300 << u"0m"_s;
    }

    void format()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatSecondsAsHoursAndMinutes(seconds), text);
    }

    // All files wait side by side; the minimum itself passes, half a second under it does not.
    void measuresEveryFileAtOnce()
    {
        test::TempFolder folder;
        const QString short_ = silence(folder, u"short.mkv"_s, u"899.5"_s);
        const QString exact = silence(folder, u"exact.mkv"_s, u"900"_s);
        // A length only our Matroska reader finds: FFmpeg does not open a file without tracks.
        using namespace MatroskaElementIds;
        const QString bare = folder.filePath(u"bare.mkv"_s);
        QFile file(bare);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(test::matroskaFile(test::element(
            kInfo,
            test::uintElement(kTimecodeScale, 1000000) + test::floatElement(kDuration, 600000.0))));
        file.close();
        QVERIFY(!short_.isEmpty() && !exact.isEmpty());

        platform::ManualClock clock;
        const auto probe = test::start(
            preScanDurations({pairFor(short_), pairFor(exact), pairFor(bare)}, 900.0, &clock));
        QTRY_COMPARE(clock.pendingSleepers(), 3);
        QVERIFY(!probe->done);
        clock.advance(2s);
        QTRY_VERIFY(probe->done);

        QCOMPARE(probe->value->size(), 3);
        QHash<QString, DurationPreScanResult> byName;
        for (const DurationPreScanResult &result : std::as_const(*probe->value))
            byName.insert(result.files.fileURL.fileName(), result);
        QCOMPARE(byName.value(u"short.mkv"_s),
                 (DurationPreScanResult {pairFor(short_), false, 899.5, true}));
        QCOMPARE(byName.value(u"exact.mkv"_s),
                 (DurationPreScanResult {pairFor(exact), true, 900.0, false}));
        QCOMPARE(byName.value(u"bare.mkv"_s),
                 (DurationPreScanResult {pairFor(bare), false, 600.0, true}));
    }

    void filesWithoutALengthPass()
    {
        test::TempFolder folder;
        const QString growing = silence(folder, u"growing.mkv"_s, u"60"_s);
        const QString text = folder.filePath(u"notes.mkv"_s);
        QFile notes(text);
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("not a video") > 0);
        notes.close();
        const QString missing = folder.filePath(u"gone.mkv"_s);

        platform::ManualClock clock;
        const auto probe = test::start(
            preScanDurations({pairFor(growing), pairFor(text), pairFor(missing)}, 900.0, &clock));
        // A file whose size cannot be read is not waited for.
        QTRY_COMPARE(clock.pendingSleepers(), 2);
        QFile more(growing);
        QVERIFY(more.open(QIODevice::Append) && more.write(QByteArray(4096, '\0')) == 4096);
        more.close();
        clock.advance(2s);
        QTRY_VERIFY(probe->done);

        QCOMPARE(probe->value->size(), 3);
        for (const DurationPreScanResult &result : std::as_const(*probe->value)) {
            QVERIFY2(!result.duration, qPrintable(result.files.fileURL.fileName()));
            QVERIFY(result.passes && !result.belowMinimum);
        }
    }

    void emptyBatchAnswersAtOnce()
    {
        platform::ManualClock clock;
        const auto probe = test::start(preScanDurations({}, 900.0, &clock));
        QVERIFY(probe->done);
        QVERIFY(probe->value->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDurationPreScan)
#include "tst_durationprescan.moc"
