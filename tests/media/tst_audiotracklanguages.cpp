#include "DetectionBackend.h"
#include "media/AudioTrackLanguages.h"
#include "support/LogWatch.h"
#include "support/MatroskaFixtures.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Dialogue times given straight to the lookup, with a record of what it was asked.
class ScriptedDialogue : public DialogueTimeSource
{
public:
    QList<double> times;
    QStringList searchedTitles;

    std::pair<QString, std::optional<QString>> titleAndYear(const QString &fileName) override
    {
        return {u"from "_s + fileName, u"1999"_s};
    }
    QCoro::Task<QList<double>> sampleTimes(QString title, std::optional<QString> year, int count,
                                           QUrl, QString) override
    {
        searchedTitles.append(
            u"%1 %2 %3"_s.arg(title, year.value_or(u"-"_s), QString::number(count)));
        co_return QList<double>(times);
    }
};

} // namespace

class TestAudioTrackLanguages : public QObject
{
    Q_OBJECT

    TempFolder folder;
    QString tone;
    std::unique_ptr<DetectionBackend> fake;
    ScriptedDialogue dialogue;

    // A fresh file each time, so no earlier detection is remembered for it.
    QString matroskaWith(const QString &name, const QStringList &languages)
    {
        const QString output = QDir(folder.path()).filePath(name);
        QStringList arguments {u"-o"_s, output};
        for (const QString &language : languages)
            arguments << u"--language"_s << u"0:"_s + language << tone;
        return mkvmerge(arguments) ? output : QString();
    }

    std::optional<AudioTrackLanguages> languagesOf(const QString &path,
                                                   std::optional<QString> titleHint = {})
    {
        AudioLanguageLookup lookup;
        lookup.clientID = u"client-7"_s;
        lookup.titleHint = titleHint;
        lookup.backendBaseUrl = fake->backend.baseUrl();
        lookup.dialogue = &dialogue;
        lookup.services = fake->services();
        return runTask(audioTrackLanguages(path, lookup), std::chrono::seconds(60));
    }

private slots:
    void initTestCase()
    {
        tone = QDir(folder.path()).filePath(u"tone.m4a"_s);
        QVERIFY(encodeAudio(tone, u"sine=frequency=440"_s, u"aac"_s, u"48k"_s));
    }

    void init()
    {
        fake = std::make_unique<DetectionBackend>();
        fake->backend.onData("POST", detectionPath,
                             {FakeAnswer::json(200, QJsonObject {{u"language"_s, u"fr"_s}})});
        dialogue = {};
        dialogue.times = {1.0, 1.5, 2.0};
    }

    void cleanup() { fake.reset(); }

    void resolvesAnUndeterminedTrackByVoteThenFromMemory()
    {
        const QString path = matroskaWith(u"voted.mkv"_s, {u"eng"_s, u"und"_s});
        QVERIFY(!path.isEmpty());
        {
            const LogWatch log;
            QCOMPARE(languagesOf(path), (AudioTrackLanguages {{u"en"_s, u"fr"_s}, {}, 2}));
            const QStringList lines = log.lines();
            QVERIFY(lines.contains(u"[INFO] Language detection: 3-sample vote via cloud API"_s));
            QVERIFY(lines.contains(u"[INFO] Resolved 'und' audio track 2 → 'fr' (confidence: "
                                   "0.80, source: GPT-Transcribe API (cloud))"_s));
        }
        // Two agreeing samples of three are a majority: the third is never sent.
        QCOMPARE(fake->uploads(), 2);
        QCOMPARE(dialogue.searchedTitles, QStringList {u"from voted.mkv 1999 3"_s});

        const LogWatch log;
        QCOMPARE(languagesOf(path), (AudioTrackLanguages {{u"en"_s, u"fr"_s}, {}, 2}));
        QCOMPARE(fake->uploads(), 2);
        QCOMPARE(dialogue.searchedTitles.size(), 1);
        QVERIFY(log.lines().contains(
            u"[INFO] Resolved 'und' audio track 2 → 'fr' (detected earlier for this file)"_s));
    }

    void samplesOncePerTrackWithFewerTimePoints_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::newRow("one time point") << QList<double> {1.0};
        QTest::newRow("none") << QList<double> {};
    }

    void samplesOncePerTrackWithFewerTimePoints()
    {
        QFETCH(QList<double>, times);
        dialogue.times = times;
        const QString path =
            matroskaWith(u"single-%1.mkv"_s.arg(times.size()), {u"und"_s, u"und"_s});
        const LogWatch log;
        QCOMPARE(languagesOf(path, u"Kestrel"_s),
                 (AudioTrackLanguages {{u"fr"_s, u"fr"_s}, {}, 2}));
        // One subtitle search for both tracks, one sample each.
        QCOMPARE(dialogue.searchedTitles, QStringList {u"Kestrel - 3"_s});
        QCOMPARE(fake->uploads(), 2);
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(u"vote"_s), qPrintable(line));
    }

    void failedDetectionKeepsUndeterminedAndIsNotRemembered()
    {
        fake->backend.queueAnswers(
            detectionPath,
            {FakeBackend::refusal(500), FakeBackend::refusal(500), FakeBackend::refusal(500)});
        const QString path = matroskaWith(u"failed.mkv"_s, {u"und"_s});
        QCOMPARE(languagesOf(path), (AudioTrackLanguages {{u"und"_s}, {}, 1}));
        QCOMPARE(languagesOf(path), (AudioTrackLanguages {{u"fr"_s}, {}, 1}));
    }

    void otherContainersAreListedWithoutResolution()
    {
        const QString mp4 = QDir(folder.path()).filePath(u"film.mp4"_s);
        QVERIFY(ffmpeg(
            {u"-i"_s, tone, u"-c"_s, u"copy"_s, u"-metadata:s:a:0"_s, u"language=und"_s, mp4}));
        const LogWatch log;
        QCOMPARE(languagesOf(mp4), (AudioTrackLanguages {{u"und"_s}, {}, 1}));
        QVERIFY(fake->backend.requests("POST", detectionPath).isEmpty());
        QCOMPARE(log.lines(), QStringList());

        const QString japanese = QDir(folder.path()).filePath(u"film-ja.mp4"_s);
        QVERIFY(ffmpeg({u"-i"_s, tone, u"-c"_s, u"copy"_s, u"-metadata:s:a:0"_s, u"language=jpn"_s,
                        japanese}));
        QCOMPARE(languagesOf(japanese), (AudioTrackLanguages {{u"ja"_s}, {}, 1}));
    }

    void noAudioGivesNothing()
    {
        QCOMPARE(languagesOf(folder.write(u"notes.txt"_s, "not media")), std::nullopt);
        const QString srt = folder.write(u"lines.srt"_s, "1\n00:00:00,500 --> 00:00:01,500\nHi\n");
        const QString subtitlesOnly = QDir(folder.path()).filePath(u"subs.mkv"_s);
        QVERIFY(mkvmerge({u"-o"_s, subtitlesOnly, srt}));
        QCOMPARE(languagesOf(subtitlesOnly), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAudioTrackLanguages)
#include "tst_audiotracklanguages.moc"
