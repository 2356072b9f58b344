#include "media/LanguageDetection.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QTimer>
#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using AudioLanguageDetector::DetectionResult;

namespace {

using Outcome = std::optional<DetectionResult>;

DetectionResult result(const QString &language, float confidence = 0.8f)
{
    return DetectionResult {language, confidence,
                            AudioLanguageDetector::DetectionSource::transcribeAPI};
}

} // namespace

class TestLanguageVote : public QObject
{
    Q_OBJECT

private slots:
    void votes_data()
    {
        QTest::addColumn<QList<Outcome>>("outcomes");
        QTest::addColumn<int>("samplesTaken");
        QTest::addColumn<Outcome>("expected");
        QTest::addColumn<QStringList>("infoLines");

        QTest::newRow("no time points") << QList<Outcome> {} << 0 << Outcome() << QStringList {};
        QTest::newRow("one sample")
            << QList<Outcome> {result(u"de"_s)} << 1 << Outcome(result(u"de"_s))
            << QStringList {u"Language detection: vote de:1 → 'de' (1/1)"_s};
        QTest::newRow("majority of planned samples stops early")
            << QList<Outcome> {result(u"ja"_s, 0.5f), result(u"ja"_s, 0.9f), result(u"en"_s)} << 2
            << Outcome(result(u"ja"_s, 0.9f))
            << QStringList {u"Language detection: 'ja' has 2 of 3, remaining samples skipped"_s,
                            u"Language detection: vote ja:2 → 'ja' (2/2)"_s};
        QTest::newRow("failures never stop early")
            << QList<Outcome> {Outcome(), Outcome(), result(u"fr"_s), result(u"fr"_s),
                               result(u"fr"_s)}
            << 5 << Outcome(result(u"fr"_s))
            << QStringList {u"Language detection: vote fr:3 → 'fr' (3/3)"_s};
        QTest::newRow("tie goes to the later sample")
            << QList<Outcome> {result(u"en"_s, 0.1f), result(u"fr"_s, 0.2f), result(u"en"_s, 0.3f),
                               result(u"fr"_s, 0.4f)}
            << 4 << Outcome(result(u"fr"_s, 0.4f))
            << QStringList {u"Language detection: vote fr:2 en:2 → 'fr' (2/4)"_s,
                            u"Language detection: tie broken by later sample — 'fr' preferred"_s};
        QTest::newRow("case makes another language")
            << QList<Outcome> {result(u"EN"_s), result(u"en"_s), result(u"de"_s), Outcome()} << 4
            << Outcome(result(u"de"_s))
            << QStringList {u"Language detection: vote de:1 en:1 EN:1 → 'de' (1/3)"_s,
                            u"Language detection: tie broken by later sample — 'de' preferred"_s};
    }

    void votes()
    {
        QFETCH(QList<Outcome>, outcomes);
        QFETCH(int, samplesTaken);
        QFETCH(Outcome, expected);
        QFETCH(QStringList, infoLines);

        QList<double> timePoints;
        for (qsizetype i = 0; i < outcomes.size(); ++i)
            timePoints.append(100.4 + 100 * double(i));
        QList<double> asked;
        bool overlapping = false;
        bool inFlight = false;
        const AudioLanguageDetector::SampleDetection detect =
            [&](double time) -> QCoro::Task<Outcome> {
            overlapping = overlapping || inFlight;
            inFlight = true;
            asked.append(time);
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(1);
            co_await timer;
            inFlight = false;
            co_return outcomes.at(asked.size() - 1);
        };

        const LogWatch log;
        QCOMPARE(runTask(AudioLanguageDetector::voteAcrossSamples(timePoints, detect)), expected);
        QCOMPARE(asked, timePoints.mid(0, samplesTaken));
        QVERIFY(!overlapping);

        QStringList sampleLines;
        QStringList otherLines;
        for (const QString &line : log.lines()) {
            if (line.contains(u"Language detection: sample "_s))
                sampleLines.append(line);
            else
                otherLines.append(line);
        }
        QCOMPARE(sampleLines.size(), samplesTaken);
        if (samplesTaken > 0)
            QVERIFY2(sampleLines.first().contains(u"sample 1/%1 at 100s"_s.arg(outcomes.size())),
                     qPrintable(sampleLines.first()));
        QStringList expectedOther;
        for (const QString &line : infoLines)
            expectedOther.append(u"[INFO] "_s + line);
        if (!expected)
            expectedOther.append(u"[WARNING] Language detection: all 0 samples failed"_s);
        QCOMPARE(otherLines, expectedOther);
    }

    void logsEachSample()
    {
        const LogWatch log;
        const AudioLanguageDetector::SampleDetection detect =
            [](double time) -> QCoro::Task<Outcome> {
            if (time > 1000)
                co_return Outcome();
            co_return result(u"it"_s, 0.8f);
        };
        runTask(AudioLanguageDetector::voteAcrossSamples({754.4, 2000}, detect));
        QCOMPARE(log.lines().mid(0, 2),
                 QStringList({u"[INFO] Language detection: sample 1/2 at 754s → 'it' (80%)"_s,
                              u"[WARNING] Language detection: sample 2/2 at 2000s → failed"_s}));
    }

    void cacheIsKeyedByFileVersionAndWipedWhenFull()
    {
        const TempFolder folder;
        const QString path = folder.path() + u"/film.mkv"_s;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("1234");
        }
        const auto key = AudioLanguageDetector::detectionCacheKey(path, 2);
        QVERIFY(key);
        QVERIFY2(key->startsWith(path + u"|4|"_s) && key->endsWith(u"|2"_s), qPrintable(*key));
        QVERIFY(!AudioLanguageDetector::detectionCacheKey(folder.path() + u"/missing"_s, 2));

        for (int track = 1; track <= 500; ++track)
            AudioLanguageDetector::storeCachedResult(result(u"sv"_s), path, track);
        QCOMPARE(AudioLanguageDetector::cachedResult(path, 500), result(u"sv"_s));
        AudioLanguageDetector::storeCachedResult(result(u"nl"_s), path, 1);
        QCOMPARE(AudioLanguageDetector::cachedResult(path, 1), result(u"nl"_s));
        QCOMPARE(AudioLanguageDetector::cachedResult(path, 2), std::nullopt);

        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write("more");
        }
        QCOMPARE(AudioLanguageDetector::cachedResult(path, 1), std::nullopt);
    }

    void cacheKeyShowsWholeSecondsWithAPoint()
    {
        const TempFolder folder;
        const QString path = folder.path() + u"/film.mkv"_s;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000),
                                 QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(AudioLanguageDetector::detectionCacheKey(path, 3), path + u"|0|1700000000.0|3"_s);
    }
};

QTEST_GUILESS_MAIN(TestLanguageVote)
#include "tst_languagevote.moc"
