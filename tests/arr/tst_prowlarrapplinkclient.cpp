#include "arr/ProwlarrAppLinkClient.h"
#include "platform/Http.h"
#include "support/FakeArr.h"
#include "support/RefusingPort.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kivora::ProwlarrAppLinkClient::LinkOutcome)
Q_DECLARE_METATYPE(kivora::ProwlarrAppLinkClient::TestFailure)

namespace kivora {

namespace {

using LinkOutcome = ProwlarrAppLinkClient::LinkOutcome;
using TestFailure = ProwlarrAppLinkClient::TestFailure;

// Prowlarr's template of an application: the settings it reads from "fields", and one it keeps.
QJsonObject appTemplate(const QString &implementation)
{
    return QJsonObject {
        {u"id"_s, 0},
        {u"name"_s, QString()},
        {u"implementation"_s, implementation},
        {u"configContract"_s, implementation + u"Settings"_s},
        {u"syncLevel"_s, u"addOnly"_s},
        {u"tags"_s, QJsonArray {3}},
        {u"fields"_s,
         QJsonArray {
             QJsonObject {{u"name"_s, u"prowlarrUrl"_s}, {u"value"_s, u"http://localhost:9696"_s}},
             QJsonObject {{u"name"_s, u"baseUrl"_s}, {u"value"_s, u"http://localhost:7878"_s}},
             QJsonObject {{u"name"_s, u"apiKey"_s}, {u"value"_s, QString()}},
             QJsonObject {{u"name"_s, u"syncCategories"_s}, {u"value"_s, QJsonArray {2000}}},
         }},
    };
}

QJsonObject entry(qint64 id, const QString &name, const QString &syncLevel = u"fullSync"_s)
{
    QJsonObject entry = appTemplate(u"Radarr"_s);
    entry.insert(u"id"_s, id);
    entry.insert(u"name"_s, name);
    entry.insert(u"syncLevel"_s, syncLevel);
    return entry;
}

QJsonValue fieldValue(const QJsonObject &entry, const QString &name)
{
    for (const QJsonValue &field : entry.value(u"fields"_s).toArray()) {
        if (field.toObject().value(u"name"_s) == name)
            return field.toObject().value(u"value"_s);
    }
    return QJsonValue::Undefined;
}

test::FakeAnswer refused(const QString &property, const QString &message = u"refused"_s)
{
    return test::FakeArr::validationFailures({{property, message}});
}

struct Fixture
{
    Fixture() { prowlarr.applicationSchema = {appTemplate(u"Sonarr"_s), appTemplate(u"Radarr"_s)}; }

    LinkOutcome link(const QString &serverURL = u"http://192.168.1.5:7878"_s)
    {
        return test::runTask(client.link({u"Radarr"_s, serverURL, u"rkey"_s}));
    }

    QList<QJsonObject> tested()
    {
        QList<QJsonObject> entries;
        for (const auto &request :
             prowlarr.server().requests("POST", u"/api/v1/applications/test"_s))
            entries.append(request.json().object());
        return entries;
    }

    QStringList testedValues(const QString &field)
    {
        QStringList values;
        for (const QJsonObject &entry : tested())
            values.append(fieldValue(entry, field).toString());
        return values;
    }

    QStringList sent()
    {
        QStringList lines;
        for (const auto &request : prowlarr.server().requests())
            lines.append(QString::fromLatin1(request.method) + u' ' + request.path);
        return lines;
    }

    test::FakeArr prowlarr {test::FakeArr::Kind::prowlarr, u"pkey"_s};
    ProwlarrAppLinkClient client {prowlarr.baseUrl(), u"pkey"_s};
};

} // namespace

class ProwlarrAppLinkClientTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void addressCandidates_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("candidates");
        QTest::newRow("localhost, port and trailing slash")
            << u"http://localhost:7878/"_s
            << QStringList {u"http://localhost:7878"_s, u"http://host.docker.internal:7878"_s,
                            u"http://host.containers.internal:7878"_s};
        QTest::newRow("loopback IP in capitals of the scheme, with a path")
            << u" http://127.0.0.1:8989/sonarr//\n"_s
            << QStringList {u"http://127.0.0.1:8989/sonarr"_s,
                            u"http://host.docker.internal:8989/sonarr"_s,
                            u"http://host.containers.internal:8989/sonarr"_s};
        QTest::newRow("IPv6 loopback")
            << u"http://[::1]:7878"_s
            << QStringList {u"http://[::1]:7878"_s, u"http://host.docker.internal:7878"_s,
                            u"http://host.containers.internal:7878"_s};
        QTest::newRow("LOCALHOST")
            << u"http://LOCALHOST:7878"_s
            << QStringList {u"http://LOCALHOST:7878"_s, u"http://host.docker.internal:7878"_s,
                            u"http://host.containers.internal:7878"_s};
        QTest::newRow("another host")
            << u"https://nas.lan:7878/"_s << QStringList {u"https://nas.lan:7878"_s};
        QTest::newRow("a host that only starts like localhost")
            << u"http://localhost.lan:7878"_s << QStringList {u"http://localhost.lan:7878"_s};
        QTest::newRow("no host") << u"localhost:7878"_s << QStringList();
        QTest::newRow("blank") << u"  "_s << QStringList();
    }

    void addressCandidates()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, candidates);
        QCOMPARE(ProwlarrAppLinkClient::addressCandidates(address), candidates);
    }

    void testFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<TestFailure>>("failures");
        QTest::newRow("errors in order")
            << QByteArray(R"([{"propertyName":"BaseUrl","errorMessage":"a","severity":"error"},
                              {"errorMessage":"b"}])")
            << QList<TestFailure> {{u"BaseUrl"_s, u"a"_s}, {QString(), u"b"_s}};
        QTest::newRow("warnings left out")
            << QByteArray(R"([{"propertyName":"A","errorMessage":"w","isWarning":true},
                              {"propertyName":"B","errorMessage":"w","severity":"Warning"},
                              {"propertyName":"C","errorMessage":"e","isWarning":false}])")
            << QList<TestFailure> {{u"C"_s, u"e"_s}};
        QTest::newRow("no text message")
            << QByteArray(R"([{"propertyName":"A"},{"propertyName":"B","errorMessage":3}])")
            << QList<TestFailure>();
        QTest::newRow("not a list of objects")
            << QByteArray(R"([{"errorMessage":"a"},"b"])") << QList<TestFailure>();
        QTest::newRow("not JSON") << QByteArray("Bad Request") << QList<TestFailure>();
    }

    void testFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<TestFailure>, failures);
        QCOMPARE(ProwlarrAppLinkClient::testFailures(body), failures);
    }

    void createsATestedEntryWhenNoneExists()
    {
        Fixture f;
        f.client.prowlarrURL = u"  "_s + f.prowlarr.baseUrl() + u"//\n"_s;
        QCOMPARE(f.link(), LinkOutcome::of(LinkOutcome::Kind::linked));
        QCOMPARE(
            f.sent(),
            (QStringList {u"GET /api/v1/applications"_s, u"GET /api/v1/applications/schema"_s,
                          u"POST /api/v1/applications/test"_s, u"POST /api/v1/applications"_s}));
        for (const auto &request : f.prowlarr.server().requests()) {
            QCOMPARE(request.headers.value("X-Api-Key"), QByteArray("pkey"));
            QCOMPARE(request.headers.value("Accept"), QByteArray("application/json"));
        }
        const QJsonObject saved =
            f.prowlarr.server().requests("POST", u"/api/v1/applications"_s).first().json().object();
        QCOMPARE(saved, f.tested().first());
        QCOMPARE(saved.value(u"name"_s), u"Radarr"_s);
        QCOMPARE(saved.value(u"id"_s), QJsonValue(0));
        QCOMPARE(saved.value(u"syncLevel"_s), u"fullSync"_s);
        QCOMPARE(saved.value(u"tags"_s), QJsonArray());
        QCOMPARE(saved.value(u"configContract"_s), u"RadarrSettings"_s);
        QCOMPARE(fieldValue(saved, u"prowlarrUrl"_s), f.prowlarr.baseUrl());
        QCOMPARE(fieldValue(saved, u"baseUrl"_s), u"http://192.168.1.5:7878"_s);
        QCOMPARE(fieldValue(saved, u"apiKey"_s), u"rkey"_s);
        QCOMPARE(fieldValue(saved, u"syncCategories"_s), QJsonArray {2000});
    }

    void newEntryNameIsUnique_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("taken in another case by another kind")
            << QStringList {u"radarr"_s} << u"Radarr 2"_s;
        QTest::newRow("second name taken too")
            << QStringList {u"RADARR"_s, u"radarr 2"_s} << u"Radarr 3"_s;
        QTest::newRow("only a later number taken") << QStringList {u"Radarr 2"_s} << u"Radarr"_s;
    }

    void newEntryNameIsUnique()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, chosen);
        Fixture f;
        for (const QString &name : names) {
            QJsonObject other = appTemplate(u"Sonarr"_s);
            other.insert(u"id"_s, f.prowlarr.applications.size() + 1);
            other.insert(u"name"_s, name);
            f.prowlarr.applications.append(other);
        }
        QCOMPARE(f.link(), LinkOutcome::of(LinkOutcome::Kind::linked));
        QCOMPARE(f.prowlarr.applications.last().toObject().value(u"name"_s), chosen);
    }

    void keepsAWorkingEntry()
    {
        Fixture f;
        f.prowlarr.applications = {entry(1, u"Radarr"_s, u"disabled"_s), entry(2, u"Radarr 2"_s),
                                   entry(3, u"Radarr 3"_s)};
        f.prowlarr.applicationTest = [](const QJsonObject &tested) {
            return tested.value(u"id"_s) == 2 ? refused(u"BaseUrl"_s) : test::FakeAnswer(200);
        };
        QCOMPARE(f.link(), LinkOutcome::of(LinkOutcome::Kind::alreadyLinked));
        // Each live entry is tested exactly as Prowlarr listed it; the disabled one never.
        QCOMPARE(f.tested(),
                 (QList<QJsonObject> {entry(2, u"Radarr 2"_s), entry(3, u"Radarr 3"_s)}));
        QCOMPARE(f.prowlarr.server().requests("PUT", u"/api/v1/**"_s).size(), 0);
        QCOMPARE(f.prowlarr.server().requests("POST", u"/api/v1/applications"_s).size(), 0);
    }

    void leavesEntriesWithSyncOffAlone()
    {
        Fixture f;
        f.prowlarr.applications = {entry(1, u"Radarr"_s, u"disabled"_s)};
        QCOMPARE(f.link(), LinkOutcome::of(LinkOutcome::Kind::syncDisabled));
        QCOMPARE(f.sent(), QStringList {u"GET /api/v1/applications"_s});
    }

    void repairsASingleBrokenEntryInPlace()
    {
        Fixture f;
        QJsonObject broken = entry(5, u"Movies"_s);
        broken.insert(u"custom"_s, u"kept"_s);
        f.prowlarr.applications = {broken};
        f.prowlarr.applicationTest = [](const QJsonObject &tested) {
            return fieldValue(tested, u"baseUrl"_s) == u"http://192.168.1.5:7878"_s
                ? test::FakeAnswer(200)
                : refused(u"BaseUrl"_s);
        };
        QCOMPARE(f.link(), LinkOutcome::of(LinkOutcome::Kind::linked));
        const auto puts = f.prowlarr.server().requests("PUT", u"/api/v1/applications/5"_s);
        QCOMPARE(puts.size(), 1);
        const QJsonObject repaired = puts.first().json().object();
        QCOMPARE(repaired.value(u"id"_s), QJsonValue(5));
        QCOMPARE(repaired.value(u"name"_s), u"Movies"_s);
        QCOMPARE(repaired.value(u"custom"_s), u"kept"_s);
        QCOMPARE(fieldValue(repaired, u"apiKey"_s), u"rkey"_s);
        QCOMPARE(f.prowlarr.server().requests("POST", u"/api/v1/applications"_s).size(), 0);
    }

    void severalBrokenEntriesAreLeftToTheUser_data()
    {
        QTest::addColumn<QList<QJsonObject>>("entries");
        QTest::addColumn<QString>("message");
        QTest::newRow("two entries")
            << QList<QJsonObject> {entry(1, u"A"_s), entry(2, u"B"_s)}
            << u"Prowlarr has 2 Radarr entries and none of them work. Fix them in Prowlarr's "
               "Apps settings."_s;
        QJsonObject withoutId = entry(1, u"A"_s);
        withoutId.insert(u"id"_s, u"1"_s);
        QTest::newRow("one entry without a number id")
            << QList<QJsonObject> {withoutId}
            << u"Prowlarr has 1 Radarr entries and none of them work. Fix them in Prowlarr's "
               "Apps settings."_s;
    }

    void severalBrokenEntriesAreLeftToTheUser()
    {
        QFETCH(QList<QJsonObject>, entries);
        QFETCH(QString, message);
        Fixture f;
        for (const QJsonObject &held : entries)
            f.prowlarr.applications.append(held);
        f.prowlarr.applicationTest = [](const QJsonObject &) {
            return refused(u"BaseUrl"_s);
        };
        QCOMPARE(f.link(), LinkOutcome::failure(message));
        QCOMPARE(f.tested().size(), entries.size());
        QCOMPARE(f.prowlarr.server().requests("PUT", u"/api/v1/**"_s).size(), 0);
    }

    void triesTheServiceUnderContainerHostNames_data()
    {
        QTest::addColumn<QString>("reachable");
        QTest::addColumn<QStringList>("tried");
        QTest::addColumn<LinkOutcome>("outcome");
        const QStringList all {u"http://localhost:7878"_s, u"http://host.docker.internal:7878"_s,
                               u"http://host.containers.internal:7878"_s};
        QTest::newRow("none reachable")
            << QString() << all
            << LinkOutcome::failure(u"Prowlarr itself can't reach http://localhost:7878/. Add an "
                                    "address it can reach in its Apps settings, then retry."_s);
        QTest::newRow("Docker's name reachable")
            << u"http://host.docker.internal:7878"_s << all.mid(0, 2)
            << LinkOutcome::of(LinkOutcome::Kind::linked);
    }

    void triesTheServiceUnderContainerHostNames()
    {
        QFETCH(QString, reachable);
        QFETCH(QStringList, tried);
        QFETCH(LinkOutcome, outcome);
        Fixture f;
        f.prowlarr.applicationTest = [reachable](const QJsonObject &tested) {
            return fieldValue(tested, u"baseUrl"_s) == reachable ? test::FakeAnswer(200)
                                                                 : refused(u"baseUrl"_s);
        };
        QCOMPARE(f.link(u"http://localhost:7878/"_s), outcome);
        QCOMPARE(f.testedValues(u"baseUrl"_s), tried);
        const auto saves = f.prowlarr.server().requests("POST", u"/api/v1/applications"_s);
        QCOMPARE(saves.size(), reachable.isEmpty() ? 0 : 1);
        if (!reachable.isEmpty())
            QCOMPARE(fieldValue(saves.first().json().object(), u"baseUrl"_s), reachable);
    }

    void triesProwlarrUnderContainerHostNames_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("reachable");
        QTest::addColumn<int>("tests");
        QTest::addColumn<QString>("message");
        QTest::newRow("Podman's name reachable")
            << u"ProwlarrUrl"_s << u"host.containers.internal"_s << 3 << QString();
        QTest::newRow("none reachable")
            << u"prowlarrurl"_s << QString() << 3
            << u"Radarr can't reach Prowlarr at %1. Add an address it can reach in Prowlarr's "
               "Apps settings, then retry."_s;
        QTest::newRow("key refused")
            << u"ApiKey"_s << QString() << 1 << u"Radarr refused its API key. Reconnect Radarr."_s;
        QTest::newRow("anything else") << u"SyncCategories"_s << QString() << 1 << u"refused"_s;
    }

    void triesProwlarrUnderContainerHostNames()
    {
        QFETCH(QString, property);
        QFETCH(QString, reachable);
        QFETCH(int, tests);
        QFETCH(QString, message);
        Fixture f;
        f.prowlarr.applicationTest = [property, reachable](const QJsonObject &tested) {
            const QUrl prowlarr(fieldValue(tested, u"prowlarrUrl"_s).toString());
            return !reachable.isEmpty() && prowlarr.host() == reachable ? test::FakeAnswer(200)
                                                                        : refused(property);
        };
        const LinkOutcome outcome = f.link();
        if (message.isEmpty()) {
            QCOMPARE(outcome, LinkOutcome::of(LinkOutcome::Kind::linked));
            const auto saves = f.prowlarr.server().requests("POST", u"/api/v1/applications"_s);
            QCOMPARE(saves.size(), 1);
            QCOMPARE(
                QUrl(fieldValue(saves.first().json().object(), u"prowlarrUrl"_s).toString()).host(),
                reachable);
        } else {
            QCOMPARE(outcome, LinkOutcome::failure(message.arg(f.client.prowlarrURL)));
            QCOMPARE(f.prowlarr.server().requests("POST", u"/api/v1/applications"_s).size(), 0);
        }
        // The first pair is asked about once; the service address stays the one Prowlarr took.
        QCOMPARE(f.tested().size(), tests);
        QCOMPARE(f.testedValues(u"baseUrl"_s), QStringList(tests, u"http://192.168.1.5:7878"_s));
    }

    void failureTexts_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("listing refused")
            << QByteArray("GET") << u"/api/v1/applications"_s << 500 << QByteArray()
            << u"Prowlarr answered with an error "
               "(500)."_s;
        QTest::newRow("listing not a list")
            << QByteArray("GET") << u"/api/v1/applications"_s << 200 << QByteArray("{}")
            << u"Prowlarr sent an answer this app could not read."_s;
        QTest::newRow("listing not JSON")
            << QByteArray("GET") << u"/api/v1/applications"_s << 200 << QByteArray("<html>")
            << u"Prowlarr sent an answer this app could not read."_s;
        QTest::newRow("templates refused")
            << QByteArray("GET") << u"/api/v1/applications/schema"_s << 401 << QByteArray()
            << u"Prowlarr answered with an error (401)."_s;
        QTest::newRow("no template for the service")
            << QByteArray("GET") << u"/api/v1/applications/schema"_s << 200
            << QByteArray(R"([{"implementation":"Lidarr"}])")
            << u"This Prowlarr does not offer Radarr as an application."_s;
        QTest::newRow("test refused with warnings only")
            << QByteArray("POST") << u"/api/v1/applications/test"_s << 400
            << QByteArray(R"([{"propertyName":"BaseUrl","errorMessage":"w","isWarning":true}])")
            << u"Prowlarr answered with an error (400)."_s;
        QTest::newRow("test failed otherwise")
            << QByteArray("POST") << u"/api/v1/applications/test"_s << 500 << QByteArray()
            << u"Prowlarr answered with an error (500)."_s;
        QTest::newRow("save refused with reasons")
            << QByteArray("POST") << u"/api/v1/applications"_s << 400
            << QByteArray(R"([{"propertyName":"Name","errorMessage":"Should be unique"},
                              {"propertyName":"Tags","errorMessage":"second"}])")
            << u"Should be unique"_s;
        QTest::newRow("save refused without reasons")
            << QByteArray("POST") << u"/api/v1/applications"_s << 500 << QByteArray()
            << u"Prowlarr refused the change (500)."_s;
    }

    void failureTexts()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Fixture f;
        f.prowlarr.server().on(method, path).reply(status, body);
        QCOMPARE(f.link(), LinkOutcome::failure(message));
    }

    void refusesAddressesItCannotUse()
    {
        Fixture f;
        QCOMPARE(f.link(u"radarr:7878"_s),
                 LinkOutcome::failure(u"Radarr's address is not a valid URL."_s));
        QCOMPARE(f.prowlarr.server().requests("POST", u"/api/v1/**"_s).size(), 0);

        f.client.prowlarrURL = u"prowlarr"_s;
        QCOMPARE(f.link(), LinkOutcome::failure(u"The Prowlarr address is not a valid URL."_s));

        const test::RefusingPort closed;
        f.client.prowlarrURL = closed.url().toString();
        const LinkOutcome unreachable = f.link();
        QCOMPARE(unreachable.kind, LinkOutcome::Kind::failed);
        QVERIFY(!unreachable.message.isEmpty());
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::ProwlarrAppLinkClientTest)
#include "tst_prowlarrapplinkclient.moc"
