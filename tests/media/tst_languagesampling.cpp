#include "DetectionBackend.h"
#include "media/LanguageSampling.h"
#include "support/LogWatch.h"
#include "support/MatroskaFixtures.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using AudioLanguageDetector::DetectionResult;
using MatroskaTrackParser::TrackInfo;

class TestLanguageSampling : public QObject
{
    Q_OBJECT

    TempFolder folder;
    QString mixed;
    QList<TrackInfo> tracks;
    std::unique_ptr<DetectionBackend> fake;

    std::optional<DetectionResult> detect(const QString &path, const TrackInfo &track,
                                          std::optional<double> at)
    {
        return runTask(AudioLanguageDetector::detectSample(path, track, fake->backend.baseUrl(),
                                                           u"client-7"_s, at, fake->services()),
                       std::chrono::seconds(30));
    }

private slots:
    void initTestCase()
    {
        mixed = makeMixedMatroska(folder.path());
        QVERIFY(!mixed.isEmpty());
        tracks = MatroskaTrackParser::tracks(mixed).value_or(QList<TrackInfo> {});
        QCOMPARE(tracks.size(), 4);
    }

    void init()
    {
        fake = std::make_unique<DetectionBackend>();
        fake->backend.onData("POST", detectionPath,
                             {FakeAnswer::json(200, QJsonObject {{u"language"_s, u"ja"_s}})});
    }

    void cleanup() { fake.reset(); }

    void uploadsAWavOfTheTrackAndRemovesIt_data()
    {
        QTest::addColumn<std::optional<double>>("at");
        QTest::newRow("default places") << std::optional<double>();
        QTest::newRow("time point") << std::optional<double>(1.5);
        QTest::newRow("time point past the end") << std::optional<double>(5000);
    }

    void uploadsAWavOfTheTrackAndRemovesIt()
    {
        QFETCH(std::optional<double>, at);
        const QStringList before = temporaryLeftovers();
        const auto result = detect(mixed, tracks.at(1), at);
        QCOMPARE(result,
                 (DetectionResult {u"ja"_s, 0.8f,
                                   AudioLanguageDetector::DetectionSource::transcribeAPI}));
        const auto sent = fake->backend.requests("POST", detectionPath);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0].body.contains("\r\n\r\nRIFF"));
        QVERIFY(sent[0].body.contains("WAVE"));
        QCOMPARE(temporaryLeftovers(), before);
    }

    void notMatroskaIsNotSent()
    {
        const QString path = folder.write(u"plain.bin"_s, QByteArray(20000, 'x'));
        const LogWatch log;
        QCOMPARE(detect(path, tracks.at(1), std::nullopt), std::nullopt);
        QVERIFY(fake->backend.requests("POST", detectionPath).isEmpty());
        QCOMPARE(log.lines(),
                 QStringList({u"[WARNING] Language detection: audio extraction failed for "
                              "'plain.bin'"_s}));
    }

    void failedDetectionRemovesTheWav()
    {
        fake->backend.queueAnswers(detectionPath, {FakeBackend::refusal(500)});
        const QStringList before = temporaryLeftovers();
        QCOMPARE(detect(mixed, tracks.at(1), std::nullopt), std::nullopt);
        QCOMPARE(fake->uploads(), 1);
        QCOMPARE(temporaryLeftovers(), before);
    }
};

QTEST_GUILESS_MAIN(TestLanguageSampling)
#include "tst_languagesampling.moc"
