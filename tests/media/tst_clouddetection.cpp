#include "DetectionBackend.h"
#include "media/CloudLanguageDetection.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using AudioLanguageDetector::DetectionResult;

namespace {

DetectionResult cloud(const QString &language)
{
    return DetectionResult {language, 0.8f, AudioLanguageDetector::DetectionSource::transcribeAPI};
}

} // namespace

class TestCloudDetection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<DetectionBackend> fake;

    std::optional<DetectionResult> detect(const QByteArray &wav = "RIFF-sample")
    {
        const QString path = folder->write(u"sample.wav"_s, wav);
        return runTask(AudioLanguageDetector::detectLanguageViaCloud(
            path, fake->backend.baseUrl(), u"client-7"_s, fake->services()));
    }

private slots:
    void init()
    {
        folder = std::make_unique<TempFolder>();
        fake = std::make_unique<DetectionBackend>();
    }

    void cleanup() { fake.reset(); }

    void uploadsTheSampleAsMultipart()
    {
        fake->backend.onData(
            "POST", detectionPath,
            {FakeAnswer::json(
                200,
                QJsonObject {{u"language"_s, u"ja"_s}, {u"text_preview"_s, u"これは日本語"_s}})});
        QCOMPARE(detect("RIFF\r\n-bytes"), cloud(u"ja"_s));

        const auto sent = fake->backend.requests("POST", detectionPath);
        QCOMPARE(sent.size(), 1);
        const QByteArray contentType = sent[0].headers.value("Content-Type");
        QVERIFY(contentType.startsWith("multipart/form-data; boundary=Boundary-"));
        const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
        QCOMPARE(boundary.size(), 45);
        QCOMPARE(boundary.mid(9), boundary.mid(9).toUpper());
        QCOMPARE(sent[0].headers.value("Authorization"), "Bearer " + fake->tokens.token->toUtf8());
        QCOMPARE(sent[0].headers.value("X-Kivo-Client-Id"), "client-7");
        QCOMPARE(sent[0].headers.value("X-Kivo-Use-Case"), "audio-language-detection");
        QCOMPARE(sent[0].headers.value("Accept"), "application/json");
        QCOMPARE(sent[0].body,
                 "--" + boundary
                     + "\r\nContent-Disposition: form-data; name=\"file\"; "
                       "filename=\"audio_sample.wav\"\r\nContent-Type: audio/wav\r\n\r\n"
                       "RIFF\r\n-bytes\r\n--"
                     + boundary + "--\r\n");
    }

    void checksTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<DetectionResult>>("expected");
        const std::optional<DetectionResult> none;
        QTest::newRow("English preview for Japanese")
            << QByteArray(R"({"language":"ja","text_preview":"This is English"})") << none;
        QTest::newRow("7 of 10 letters Latin")
            << QByteArray(R"({"language":"ru","text_preview":"abcdefg при"})") << none;
        QTest::newRow("4 of 10 letters Latin")
            << QByteArray(R"({"language":"ru","text_preview":"abcd привет"})")
            << std::optional(cloud(u"ru"_s));
        QTest::newRow("no preview")
            << QByteArray(R"({"language":"ja"})") << std::optional(cloud(u"ja"_s));
        QTest::newRow("no letters in preview")
            << QByteArray(R"({"language":"ja","text_preview":"123 ?!"})")
            << std::optional(cloud(u"ja"_s));
        QTest::newRow("Latin-script language, Cyrillic preview")
            << QByteArray(R"({"language":"fr","text_preview":"привет"})")
            << std::optional(cloud(u"fr"_s));
        QTest::newRow("capitals skip the script check")
            << QByteArray(R"({"language":"JA","text_preview":"This is English"})")
            << std::optional(cloud(u"JA"_s));
        QTest::newRow("empty language") << QByteArray(R"({"language":""})") << none;
        QTest::newRow("array") << QByteArray(R"(["ja"])") << none;
        QTest::newRow("not JSON") << QByteArray("ja") << none;
    }

    void checksTheAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<DetectionResult>, expected);
        FakeAnswer answer {200};
        answer.body = body;
        fake->backend.onData("POST", detectionPath, {answer});
        const LogWatch log;
        QCOMPARE(detect(), expected);
        QCOMPARE(log.lines(), QStringList());
    }

    void refusesOversizedUploads()
    {
        fake->backend.onData("POST", detectionPath,
                             {FakeAnswer::json(200, QJsonObject {{u"language"_s, u"de"_s}})});
        const LogWatch log;
        QCOMPARE(detect(QByteArray(10 * 1024 * 1024 + 1, 'x')), std::nullopt);
        QCOMPARE(log.lines(),
                 QStringList({u"[WARNING] Language detection API: audio file too large (10 MB) — "
                              "skipping upload to avoid 413"_s}));
        QVERIFY(fake->backend.requests("POST", detectionPath).isEmpty());

        QCOMPARE(detect(QByteArray(10 * 1024 * 1024, 'x')), cloud(u"de"_s));
        QCOMPARE(fake->uploads(), 1);
    }

    void renewsARefusedTokenOnce()
    {
        fake->backend.revokeToken(*fake->tokens.token);
        fake->tokens.renewed = fake->backend.issueToken();
        fake->backend.revokeToken(*fake->tokens.renewed);
        fake->backend.onData("POST", detectionPath);
        const LogWatch log;
        QCOMPARE(detect(), std::nullopt);
        QCOMPARE(fake->uploads(), 2);
        QVERIFY(log.lines().contains(u"[WARNING] Language detection API: HTTP 401"_s));
    }

    void sendsWithoutATokenAndDoesNotRenew()
    {
        fake->tokens.token.reset();
        fake->backend.onData("POST", detectionPath);
        const LogWatch log;
        QCOMPARE(detect(), std::nullopt);
        const auto sent = fake->backend.requests("POST", detectionPath);
        QCOMPARE(sent.size(), 1);
        QVERIFY(!sent[0].headers.contains("Authorization"));
        QVERIFY(log.lines().contains(u"[WARNING] Language detection API: HTTP 401"_s));
    }

    void latinLetterRatio_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("ratio");
        QTest::newRow("no letters") << u"12 ?!"_s << 0.0;
        QTest::newRow("accented Latin") << u"Ça été"_s << 1.0;
        QTest::newRow("half Greek") << u"ab αβ"_s << 0.5;
        QTest::newRow("letter outside the BMP") << u"a𝔄"_s << 0.5;
    }

    void latinLetterRatio()
    {
        QFETCH(QString, text);
        QFETCH(double, ratio);
        QCOMPARE(AudioLanguageDetector::latinLetterRatio(text), ratio);
    }
};

QTEST_GUILESS_MAIN(TestCloudDetection)
#include "tst_clouddetection.moc"
