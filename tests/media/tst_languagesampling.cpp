#include "backend/NetworkMonitor.h"
#include "backend/ServerRetry.h"
#include "media/LanguageSampling.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "support/FakeBackend.h"
#include "support/LogWatch.h"
#include "support/MatroskaFixtures.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "support/TempFolder.h"

#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using AudioLanguageDetector::DetectionResult;
using MatroskaTrackParser::TrackInfo;

namespace {

const QString kPath = u"/v1/renamer/audio/detect-language"_s;

} // namespace

class TestLanguageSampling : public QObject
{
    Q_OBJECT

    TempFolder folder;
    QString mixed;
    QList<TrackInfo> tracks;
    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<NetworkMonitor> network;
    std::unique_ptr<ScriptedTokenSource> tokens;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<ServerRetry> retry;

    std::optional<DetectionResult> detect(const QString &path, const TrackInfo &track,
                                          std::optional<double> at)
    {
        return runTask(AudioLanguageDetector::detectSample(path, track, backend->baseUrl(),
                                                           u"client-7"_s, at,
                                                           {tokens.get(), retry.get()}),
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
        backend = std::make_unique<FakeBackend>();
        network =
            std::make_unique<NetworkMonitor>(std::make_unique<platform::ManualNetworkPathSource>());
        tokens = std::make_unique<ScriptedTokenSource>();
        tokens->token = backend->issueToken();
        clock = std::make_unique<platform::ManualClock>();
        retry = std::make_unique<ServerRetry>(*tokens, *network, backend->baseUrl(), *clock);
        backend->onData("POST", kPath,
                        {FakeAnswer::json(200, QJsonObject {{u"language"_s, u"ja"_s}})});
    }

    void cleanup() { retry.reset(); }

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
        const auto sent = backend->requests("POST", kPath);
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
        QVERIFY(backend->requests("POST", kPath).isEmpty());
        QCOMPARE(log.lines(),
                 QStringList({u"[WARNING] Language detection: audio extraction failed for "
                              "'plain.bin'"_s}));
    }

    void failedDetectionRemovesTheWav()
    {
        backend->queueAnswers(kPath, {FakeBackend::refusal(500)});
        const QStringList before = temporaryLeftovers();
        QCOMPARE(detect(mixed, tracks.at(1), std::nullopt), std::nullopt);
        QCOMPARE(backend->requests("POST", kPath).size(), 1);
        QCOMPARE(temporaryLeftovers(), before);
    }
};

QTEST_GUILESS_MAIN(TestLanguageSampling)
#include "tst_languagesampling.moc"
