#include "arr/guides/TrashGuides.h"
#include "arr/guides/TrashTables.h"
#include "platform/Http.h"
#include "support/FakeTrashGuides.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

Q_DECLARE_METATYPE(kivora::test::FakeAnswer)
Q_DECLARE_METATYPE(kivora::TrashService)

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QStringList namesOf(const QList<TrashGuideFile> &files)
{
    QStringList names;
    for (const TrashGuideFile &file : files)
        names.append(file.name);
    return names;
}

} // namespace

class TrashGuidesTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void addressesHoldThePinnedCommit()
    {
        const TrashGuides guides(u"https://raw.example"_s, u"https://api.example"_s);
        const QString commit = u"59adea09a5fbb1b7a71979589fd87f2e92f0f399"_s;
        QCOMPARE(guides.jsonBase(),
                 u"https://raw.example/TRaSH-Guides/Guides/"_s + commit + u"/docs/json"_s);
        QCOMPARE(guides.treeURL(),
                 u"https://api.example/repos/TRaSH-Guides/Guides/git/trees/"_s + commit
                     + u"?recursive=1"_s);
        QCOMPARE(
            guides.contentsURL(u"sonarr"_s),
            u"https://api.example/repos/TRaSH-Guides/Guides/contents/docs/json/sonarr/cf?ref="_s
                + commit);
        QCOMPARE(guides.fileURL(u"radarr"_s, u"quality-size"_s, u"movie.json"_s).toString(),
                 guides.jsonBase() + u"/radarr/quality-size/movie.json"_s);
    }

    void contentsListingGivesTheJsonFilesOfTheFolder()
    {
        test::FakeTrashGuides fake;
        fake.files.insert(u"radarr/cf/README.JSON"_s, "{}");
        fake.files.insert(u"radarr/cf/notes.md"_s, "");
        const TrashGuides guides(fake.host(), fake.host());

        const QList<TrashGuideFile> files = test::runTask(guides.customFormatFiles(u"radarr"_s));

        // The "audio" folder, the capitalised ending and the other file type drop out.
        QCOMPARE(namesOf(files), (QStringList {u"br-disk.json"_s, u"hdr.json"_s}));
        QCOMPARE(files.first().url.toString(), guides.jsonBase() + u"/radarr/cf/br-disk.json"_s);
        const QList<test::RecordedRequest> asked =
            fake.server().requests("GET", test::FakeTrashGuides::contentsPattern);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().query.queryItemValue(u"ref"_s), TrashGuides::commit);
        QCOMPARE(asked.first().headers.value("Accept"), "application/vnd.github.v3+json");
        QVERIFY(fake.server().requests("GET", test::FakeTrashGuides::treePattern).isEmpty());
    }

    void failedContentsListingFallsBackToTheTree_data()
    {
        QTest::addColumn<test::FakeAnswer>("contents");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("treeAsked");

        const QStringList fromTree {u"audio/flac.json"_s, u"br-disk.json"_s, u"hdr.json"_s};
        QTest::newRow("rate limited (403)") << test::FakeAnswer(403) << fromTree << true;
        QTest::newRow("not found (404)") << test::FakeAnswer(404) << fromTree << true;
        QTest::newRow("server error (500)") << test::FakeAnswer(500) << fromTree << true;
        test::FakeAnswer cut(200, "[{\"name\"", {{"Content-Length", "400"}});
        cut.dropConnection = true;
        QTest::newRow("transfer cut short") << cut << fromTree << true;
        QTest::newRow("200 that is no JSON")
            << test::FakeAnswer(200, "<html>") << QStringList() << false;
        QTest::newRow("200 list without json names")
            << test::FakeAnswer(200, R"([{"name":"cf.md"},{"path":"x.json"}])") << QStringList()
            << false;
    }

    void failedContentsListingFallsBackToTheTree()
    {
        QFETCH(test::FakeAnswer, contents);
        QFETCH(QStringList, expected);
        QFETCH(bool, treeAsked);
        test::FakeTrashGuides fake;
        fake.files.insert(u"radarr/cf/LOUD.JSON"_s, "{}");
        fake.server().on("GET", test::FakeTrashGuides::contentsPattern).reply(contents);
        const TrashGuides guides(fake.host(), fake.host());

        const QList<TrashGuideFile> files = test::runTask(guides.customFormatFiles(u"radarr"_s));

        // The tree also lists Sonarr's formats, quality sizes and profiles: only Radarr's
        // custom formats count, a sub-folder kept in the name and the address.
        QStringList names = namesOf(files);
        names.sort();
        QCOMPARE(names, expected);
        for (const TrashGuideFile &file : files)
            QCOMPARE(file.url.toString(), guides.jsonBase() + u"/radarr/cf/"_s + file.name);
        QCOMPARE(fake.server().requests("GET", test::FakeTrashGuides::treePattern).size(),
                 treeAsked ? 1 : 0);
    }

    void failedTreeGivesNoFiles()
    {
        test::FakeTrashGuides fake;
        fake.server().on("GET", test::FakeTrashGuides::contentsPattern).reply(403);
        fake.server().on("GET", test::FakeTrashGuides::treePattern).reply(403);
        const TrashGuides guides(fake.host(), fake.host());
        QVERIFY(test::runTask(guides.customFormatFiles(u"sonarr"_s)).isEmpty());
    }

    void downloadGivesTheTopLevelObjectOnly_data()
    {
        QTest::addColumn<test::FakeAnswer>("answer");
        QTest::addColumn<bool>("found");
        QTest::newRow("object") << test::FakeAnswer(200, R"({"name":"x"})") << true;
        QTest::newRow("array") << test::FakeAnswer(200, "[{}]") << false;
        QTest::newRow("missing") << test::FakeAnswer(404, R"({"name":"x"})") << false;
        QTest::newRow("not json") << test::FakeAnswer(200, "name") << false;
    }

    void downloadGivesTheTopLevelObjectOnly()
    {
        QFETCH(test::FakeAnswer, answer);
        QFETCH(bool, found);
        test::FakeHttpServer server;
        server.on("GET", u"/f.json"_s).reply(answer);
        const std::optional<QJsonObject> object =
            test::runTask(TrashGuides::fetchJSON(server.url(u"/f.json"_s)));
        QCOMPARE(object.has_value(), found);
    }

    void conversionDropsGuideMembersAndListsFields()
    {
        const QJsonObject trash {
            {u"trash_id"_s, u"ed38b889b31be83fda192888e2286d83"_s},
            {u"trash_scores"_s, QJsonObject {{u"default"_s, -10000}}},
            {u"Trash_note"_s, u"kept: the prefix test minds case"_s},
            {u"name"_s, u"BR-DISK"_s},
            {u"includeCustomFormatWhenRenaming"_s, false},
            {u"specifications"_s,
             QJsonArray {
                 QJsonObject {{u"name"_s, u"a"_s},
                              {u"implementation"_s, u"ReleaseTitleSpecification"_s},
                              {u"fields"_s, QJsonObject {{u"value"_s, u"BR-?DISK"_s}}}},
                 QJsonObject {
                     {u"name"_s, u"b"_s},
                     {u"fields"_s,
                      QJsonArray {QJsonObject {{u"name"_s, u"value"_s}, {u"value"_s, 3}}}}},
                 QJsonObject {{u"name"_s, u"c"_s}},
             }},
        };

        const QJsonObject expected {
            {u"Trash_note"_s, u"kept: the prefix test minds case"_s},
            {u"name"_s, u"BR-DISK"_s},
            {u"includeCustomFormatWhenRenaming"_s, false},
            {u"specifications"_s,
             QJsonArray {
                 QJsonObject {{u"name"_s, u"a"_s},
                              {u"implementation"_s, u"ReleaseTitleSpecification"_s},
                              {u"fields"_s,
                               QJsonArray {QJsonObject {{u"name"_s, u"value"_s},
                                                        {u"value"_s, u"BR-?DISK"_s}}}}},
                 QJsonObject {
                     {u"name"_s, u"b"_s},
                     {u"fields"_s,
                      QJsonArray {QJsonObject {{u"name"_s, u"value"_s}, {u"value"_s, 3}}}}},
                 QJsonObject {{u"name"_s, u"c"_s}},
             }},
        };
        QCOMPARE(TrashGuides::arrCustomFormatBody(trash), expected);
    }

    void builtInTablesAreWholeAndConsistent_data()
    {
        QTest::addColumn<TrashService>("service");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("brDiskID");
        QTest::newRow("radarr") << TrashService::radarr << 79
                                << u"ed38b889b31be83fda192888e2286d83"_s;
        QTest::newRow("sonarr") << TrashService::sonarr << 109
                                << u"85c61753df5da1fb2aab6f2a47426b09"_s;
    }

    void builtInTablesAreWholeAndConsistent()
    {
        QFETCH(TrashService, service);
        QFETCH(int, rows);
        QFETCH(QString, brDiskID);
        const QHash<QString, QString> &ids = builtInTrashIDs(service);
        const QHash<QString, int> &scores = builtInTrashScores(service);

        // Two rows with one id would silently lose a score.
        QCOMPARE(ids.size(), rows);
        QCOMPARE(scores.size(), rows);
        const QRegularExpression guideID(u"^[0-9a-f]{32}$"_s);
        for (const QString &id : ids) {
            QVERIFY2(guideID.match(id).hasMatch(), qPrintable(id));
            QVERIFY(scores.contains(id));
        }
        QCOMPARE(ids.value(u"BR-DISK"_s), brDiskID);
        QCOMPARE(scores.value(brDiskID), -10000);
        QVERIFY(!ids.contains(u"br-disk"_s));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TrashGuidesTest)
#include "tst_trashguides.moc"
