#include "ArrGuideFixture.h"
#include "arr/guides/TrashTables.h"
#include "platform/Http.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

Q_DECLARE_METATYPE(kivora::test::FakeAnswer)
Q_DECLARE_METATYPE(kivora::test::FakeArr::Kind)

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// The guide's HDR format as the server holds it once synced, conditions in the other order
// and renamed.
QJsonObject heldHDR(qint64 id, bool renaming = false)
{
    const QJsonObject trash = test::loadJsonFixture(u"guides/radarr/cf/hdr.json"_s).toObject();
    QJsonObject held = TrashGuides::arrCustomFormatBody(trash);
    QJsonArray conditions;
    for (const QJsonValue &condition : held.value(u"specifications"_s).toArray()) {
        QJsonObject renamed = condition.toObject();
        renamed.insert(u"name"_s, u"mine"_s);
        conditions.prepend(renamed);
    }
    held.insert(u"specifications"_s, conditions);
    held.insert(u"includeCustomFormatWhenRenaming"_s, renaming);
    held.insert(u"id"_s, id);
    return held;
}

TrashService serviceOf(test::FakeArr::Kind kind)
{
    return kind == test::FakeArr::Kind::radarr ? TrashService::radarr : TrashService::sonarr;
}

} // namespace

class TrashFormatSyncTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void guideFormatsAreCreatedUpdatedOrLeft()
    {
        test::ArrGuideFixture f;
        f.guideHost.files.insert(u"radarr/cf/flac.json"_s,
                                 f.guideHost.files.value(u"radarr/cf/audio/flac.json"_s));
        f.guideHost.files.insert(u"radarr/cf/nameless.json"_s, R"({"trash_id":"x"})");
        f.arr.customFormats = {
            QJsonObject {
                {u"id"_s, 1}, {u"name"_s, u"BR-DISK"_s}, {u"specifications"_s, QJsonArray()}},
            heldHDR(2),
        };
        const test::LogWatch watch;

        test::runTask(f.guides.syncTrashCustomFormats(f.arr.baseUrl(), f.connection, u"radarr"_s));

        QCOMPARE(f.writes(),
                 (QStringList {u"PUT /api/v3/customformat/1"_s, u"POST /api/v3/customformat"_s}));
        const QJsonObject brDisk = TrashGuides::arrCustomFormatBody(
            test::loadJsonFixture(u"guides/radarr/cf/br-disk.json"_s).toObject());
        QJsonObject expected = brDisk;
        expected.insert(u"id"_s, 1);
        QCOMPARE(
            f.arr.server().requests("PUT", u"/api/v3/customformat/1"_s).first().json().object(),
            expected);
        QCOMPARE(f.arr.customFormats.last().toObject().value(u"name"_s), u"FLAC"_s);
        QVERIFY(!f.arr.customFormats.last().toObject().contains(u"trash_id"_s));
        QCOMPARE(watch.lines(),
                 (QStringList {u"[INFO] 📋 Radarr has 2 existing custom formats"_s,
                               u"[INFO] 📥 Found 4 TRaSH Guide custom formats for Radarr"_s,
                               u"[INFO] ✅ Radarr TRaSH custom formats: 1 created, 1 updated, 1 "
                               u"unchanged, 1 failed. Loaded 79 scores from built-in data."_s}));

        // The cache holds the built-in scores, whatever the files said.
        const ArrGuideService::TrashScores &scores = f.guides.trashScoresCache();
        QCOMPARE(scores.size(), 79);
        QCOMPARE(scores.value(u"ed38b889b31be83fda192888e2286d83"_s),
                 (QHash<QString, int> {{u"default"_s, -10000}}));
    }

    void heldFormatIsComparedByConditionsAndRenamingFlag_data()
    {
        QTest::addColumn<QJsonArray>("held");
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("same conditions reordered and renamed")
            << QJsonArray {heldHDR(2)} << QStringList();
        QTest::newRow("renaming flag set on the server")
            << QJsonArray {heldHDR(2, true)} << QStringList {u"PUT /api/v3/customformat/2"_s};
        QTest::newRow("two of that name: the later one counts")
            << QJsonArray {heldHDR(2), heldHDR(5, true)}
            << QStringList {u"PUT /api/v3/customformat/5"_s};
        QJsonObject otherCase = heldHDR(2);
        otherCase.insert(u"name"_s, u"hdr"_s);
        QTest::newRow("name in other letter case")
            << QJsonArray {otherCase} << QStringList {u"POST /api/v3/customformat"_s};
    }

    void heldFormatIsComparedByConditionsAndRenamingFlag()
    {
        QFETCH(QJsonArray, held);
        QFETCH(QStringList, writes);
        test::ArrGuideFixture f;
        f.guideHost.files.remove(u"radarr/cf/br-disk.json"_s);
        f.arr.customFormats = held;

        test::runTask(f.guides.syncTrashCustomFormats(f.arr.baseUrl(), f.connection, u"radarr"_s));

        QCOMPARE(f.writes(), writes);
    }

    void sameNamedGuideFilesAreBothCreated()
    {
        test::ArrGuideFixture f;
        f.guideHost.files.insert(u"radarr/cf/hdr-copy.json"_s,
                                 f.guideHost.files.value(u"radarr/cf/hdr.json"_s));
        f.guideHost.files.remove(u"radarr/cf/br-disk.json"_s);
        test::runTask(f.guides.syncTrashCustomFormats(f.arr.baseUrl(), f.connection, u"radarr"_s));
        QCOMPARE(f.writes(), QStringList(2, u"POST /api/v3/customformat"_s));
    }

    void runStopsEarly_data()
    {
        QTest::addColumn<QString>("serviceType");
        QTest::addColumn<test::FakeArr::Kind>("kind");
        QTest::addColumn<test::FakeAnswer>("list");
        QTest::addColumn<int>("writes");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("cached");

        QTest::newRow("list refused (500): silent")
            << u"radarr"_s << test::FakeArr::Kind::radarr << test::FakeAnswer(500) << 0
            << QStringList() << 0;
        QTest::newRow("no endpoint (404)")
            << u"sonarr"_s << test::FakeArr::Kind::sonarr << test::FakeAnswer(404) << 0
            << QStringList {u"[INFO] Sonarr custom formats endpoint not available"_s} << 0;
        QTest::newRow("list not json: every file created")
            << u"sonarr"_s << test::FakeArr::Kind::sonarr << test::FakeAnswer(200, "<html>") << 1
            << QStringList {u"[INFO] 📋 Sonarr has 0 existing custom formats"_s,
                            u"[INFO] 📥 Found 1 TRaSH Guide custom formats for Sonarr"_s,
                            u"[INFO] ✅ Sonarr TRaSH custom formats: 1 created, 0 updated, 0 "
                            u"unchanged, 0 failed. Loaded 109 scores from built-in data."_s}
            << 109;
        QTest::newRow("capitalised service type reads as Sonarr")
            << u"Radarr"_s << test::FakeArr::Kind::radarr << test::FakeAnswer(200, "[]") << 0
            << QStringList {u"[INFO] 📋 Sonarr has 0 existing custom formats"_s,
                            u"[WARNING] ⚠️ Could not fetch TRaSH Guides custom format list for "
                            u"Sonarr"_s}
            << 0;
    }

    void runStopsEarly()
    {
        QFETCH(QString, serviceType);
        QFETCH(test::FakeArr::Kind, kind);
        QFETCH(test::FakeAnswer, list);
        QFETCH(int, writes);
        QFETCH(QStringList, log);
        QFETCH(int, cached);
        test::ArrGuideFixture f(kind);
        f.arr.server().on("GET", u"/api/v3/customformat"_s).reply(list);
        const test::LogWatch watch;

        test::runTask(f.guides.syncTrashCustomFormats(f.arr.baseUrl(), f.connection, serviceType));

        QCOMPARE(f.writes().size(), writes);
        QCOMPARE(watch.lines(), log);
        QCOMPARE(f.guides.trashScoresCache().size(), cached);
        if (cached > 0)
            QCOMPARE(f.guides.trashScoresCache().size(),
                     builtInTrashScores(serviceOf(kind)).size());
    }

    void missingKeyStopsTheRun()
    {
        test::ArrGuideFixture f;
        const test::LogWatch watch;
        test::runTask(f.guides.syncTrashCustomFormats(f.arr.baseUrl(), f.keyless, u"radarr"_s));
        QCOMPARE(watch.lines(),
                 QStringList {u"[WARNING] ⚠️ Could not sync TRaSH custom formats "
                              u"for Radarr: API key missing"_s});
        QVERIFY(f.arr.server().requests().isEmpty());
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TrashFormatSyncTest)
#include "tst_trashformatsync.moc"
