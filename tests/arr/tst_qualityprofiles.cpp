#include "ArrGuideFixture.h"
#include "arr/guides/QualityProfileRules.h"
#include "platform/Http.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

Q_DECLARE_METATYPE(kivora::test::FakeAnswer)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(QList<std::optional<qint64>>)

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

using DubQualityChange = ArrGuideService::DubQualityChange;

QJsonObject quality(const QString &name, bool allowed)
{
    return QJsonObject {{u"quality"_s, QJsonObject {{u"id"_s, 9}, {u"name"_s, name}}},
                        {u"items"_s, QJsonArray()},
                        {u"allowed"_s, allowed}};
}

QJsonObject scored(qint64 format, qint64 score)
{
    return QJsonObject {{u"format"_s, format}, {u"name"_s, u"n"_s}, {u"score"_s, score}};
}

// The managed profile: "Scene" at 0, the same name in other letter case and the language
// reject format both at -10000, HDTV-1080p refused at the top and allowed inside a group.
QJsonObject managedProfile()
{
    return QJsonObject {
        {u"id"_s, 6},
        {u"name"_s, u"Managed"_s},
        {u"upgradeAllowed"_s, true},
        {u"cutoff"_s, 3},
        {u"language"_s, QJsonObject {{u"id"_s, 1}, {u"name"_s, u"English"_s}}},
        {u"formatItems"_s,
         QJsonArray {scored(1, 0), scored(2, -10000), scored(3, -10000), scored(99, -10000)}},
        {u"items"_s,
         QJsonArray {quality(u"HDTV-1080p"_s, false),
                     QJsonObject {{u"id"_s, 1001},
                                  {u"name"_s, u"WEB 1080p"_s},
                                  {u"allowed"_s, true},
                                  {u"items"_s, QJsonArray {quality(u"WEBDL-1080p"_s, true)}}}}},
    };
}

QJsonObject with(QJsonObject profile, const QString &key, const QJsonValue &value)
{
    profile.insert(key, value);
    return profile;
}

QJsonObject withHDTV(const QJsonObject &profile, bool allowed)
{
    QJsonArray items = profile.value(u"items"_s).toArray();
    items.replace(0, quality(u"HDTV-1080p"_s, allowed));
    return with(profile, u"items"_s, items);
}

QJsonObject withScene(const QJsonObject &profile, const QJsonValue &score)
{
    QJsonArray items = profile.value(u"formatItems"_s).toArray();
    QJsonObject scene = items.at(0).toObject();
    scene.insert(u"score"_s, score);
    items.replace(0, scene);
    return with(profile, u"formatItems"_s, items);
}

// A Radarr server's only profile, the template of a created one.
QJsonObject templateProfile()
{
    return QJsonObject {
        {u"id"_s, 1},
        {u"name"_s, u"Any"_s},
        {u"upgradeAllowed"_s, false},
        {u"cutoff"_s, 20},
        {u"minFormatScore"_s, 5},
        {u"language"_s, QJsonObject {{u"id"_s, 1}, {u"name"_s, u"English"_s}}},
        {u"items"_s,
         QJsonArray {
             QJsonObject {
                 {u"quality"_s, QJsonObject {{u"id"_s, 7}, {u"name"_s, u"Bluray-1080p"_s}}},
                 {u"items"_s, QJsonArray()},
                 {u"allowed"_s, false}},
             QJsonObject {
                 {u"id"_s, 1001},
                 {u"name"_s, u"WEB 1080p"_s},
                 {u"allowed"_s, false},
                 {u"items"_s,
                  QJsonArray {QJsonObject {
                      {u"quality"_s, QJsonObject {{u"id"_s, 3}, {u"name"_s, u"HDTV-1080p"_s}}},
                      {u"allowed"_s, true}}}}},
             QJsonObject {{u"quality"_s, QJsonObject {{u"id"_s, 20}, {u"name"_s, u"Unknown"_s}}},
                          {u"allowed"_s, true}},
             QJsonObject {{u"allowed"_s, true}},
         }},
        {u"formatItems"_s, QJsonArray {scored(4, 77), scored(5, -12000)}},
    };
}

// The score the format of that id has in `profile`, if any.
std::optional<qint64> scoreOf(const QJsonObject &profile, qint64 format)
{
    for (const QJsonValue &item : profile.value(u"formatItems"_s).toArray()) {
        if (item.toObject().value(u"format"_s).toInteger() == format)
            return item.toObject().value(u"score"_s).toInteger();
    }
    return std::nullopt;
}

} // namespace

class QualityProfilesTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void managedProfileRepair_data()
    {
        QTest::addColumn<QString>("preference"); // null: none (Radarr)
        QTest::addColumn<bool>("enabledByApp");
        QTest::addColumn<bool>("upgrades");
        QTest::addColumn<QJsonObject>("held");
        QTest::addColumn<QJsonObject>("repaired");
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("log");

        const QJsonObject base = managedProfile();
        const int unchanged = int(DubQualityChange::unchanged);
        QTest::newRow("nothing to do")
            << QString() << true << true << base << base << unchanged << QString();
        QTest::newRow("scene penalty and upgrades")
            << QString() << false << true << with(withScene(base, -100), u"upgradeAllowed"_s, false)
            << base << unchanged
            << u"[INFO] Radarr managed profile 6: corrected retired score penalties (Scene); "
               u"allowed upgrades to existing files"_s;
        QTest::newRow("scene score not an integer")
            << QString() << false << true << withScene(base, u"-100"_s)
            << withScene(base, u"-100"_s) << unchanged << QString();
        QJsonObject noUpgradeKey = base;
        noUpgradeKey.remove(u"upgradeAllowed"_s);
        QTest::newRow("upgrades missing: added")
            << QString() << false << true << noUpgradeKey << base << unchanged
            << u"[INFO] Radarr managed profile 6: allowed upgrades to existing files"_s;
        QTest::newRow("upgrades off stay off")
            << QString() << false << false << with(base, u"upgradeAllowed"_s, false)
            << with(base, u"upgradeAllowed"_s, false) << unchanged << QString();
        QTest::newRow("Radarr never touches HDTV-1080p")
            << QString() << true << false << withHDTV(base, true) << withHDTV(base, true)
            << unchanged << QString();
        QTest::newRow("dubbed allows HDTV-1080p")
            << u"dubbed"_s << false << false << base << withHDTV(base, true)
            << int(DubQualityChange::enabled)
            << u"[INFO] Sonarr managed profile 6: allowed HDTV-1080p for dubbed anime"_s;
        QTest::newRow("dubbed, already allowed")
            << u"dubbed"_s << false << false << withHDTV(base, true) << withHDTV(base, true)
            << unchanged << QString();
        QTest::newRow("subbed takes back what we allowed")
            << u"subbed"_s << true << false << withHDTV(base, true) << base
            << int(DubQualityChange::removed)
            << u"[INFO] Sonarr managed profile 6: removed HDTV-1080p, allowed only for dubbed "
               u"anime"_s;
        QTest::newRow("subbed keeps what the user allowed")
            << u"subbed"_s << false << false << withHDTV(base, true) << withHDTV(base, true)
            << unchanged << QString();
        QJsonObject grouped = base;
        QJsonArray items = grouped.value(u"items"_s).toArray();
        items.removeFirst();
        grouped.insert(u"items"_s, items);
        QTest::newRow("HDTV-1080p only inside a group")
            << u"dubbed"_s << false << false << grouped << grouped << unchanged << QString();
    }

    void managedProfileRepair()
    {
        QFETCH(QString, preference);
        QFETCH(bool, enabledByApp);
        QFETCH(bool, upgrades);
        QFETCH(QJsonObject, held);
        QFETCH(QJsonObject, repaired);
        QFETCH(int, change);
        QFETCH(QString, log);
        test::ArrGuideFixture f(preference.isNull() ? test::FakeArr::Kind::radarr
                                                    : test::FakeArr::Kind::sonarr);
        f.arr.customFormats = {
            QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Scene"_s}},
            QJsonObject {{u"id"_s, 2}, {u"name"_s, u"scene"_s}},
            QJsonObject {{u"id"_s, 3}, {u"name"_s, u"Kivo: Reject Non-English"_s}},
            QJsonObject {{u"name"_s, u"Scene"_s}}};
        f.arr.qualityProfiles = {held};
        const test::LogWatch watch;

        const DubQualityChange result = test::runTask(f.guides.repairManagedProfiles(
            f.arr.baseUrl(), f.connection, 6, f.arr.appName(),
            preference.isNull() ? std::nullopt : std::optional<QString>(preference), enabledByApp,
            upgrades));

        QCOMPARE(int(result), change);
        QCOMPARE(f.arr.qualityProfiles.first().toObject(), repaired);
        QCOMPARE(f.writes(),
                 log.isEmpty() ? QStringList() : QStringList {u"PUT /api/v3/qualityprofile/6"_s});
        QCOMPARE(watch.lines(), log.isEmpty() ? QStringList() : QStringList {log});
    }

    void unsavedRepairChangesNothing_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("log");
        QTest::newRow("write refused")
            << true << u"[WARNING] Sonarr managed profile repair not saved (profile 6)"_s;
        QTest::newRow("no key")
            << false << u"[WARNING] Sonarr managed profile repair failed: API key missing"_s;
    }

    void unsavedRepairChangesNothing()
    {
        QFETCH(bool, withKey);
        QFETCH(QString, log);
        test::ArrGuideFixture f(test::FakeArr::Kind::sonarr);
        f.arr.qualityProfiles = {managedProfile()};
        f.arr.server().on("PUT", u"/api/v3/qualityprofile/6"_s).reply(400);
        const test::LogWatch watch;

        const DubQualityChange result = test::runTask(
            f.guides.repairManagedProfiles(f.arr.baseUrl(), withKey ? f.connection : f.keyless, 6,
                                           u"Sonarr"_s, u"dubbed"_s, false, false));

        QCOMPARE(result, DubQualityChange::unchanged);
        QCOMPARE(watch.lines(), QStringList {log});
        QCOMPARE(f.arr.qualityProfiles.first().toObject(), managedProfile());
        if (!withKey)
            QVERIFY(f.arr.server().requests().isEmpty());
    }
    void guideProfileIsCreatedFromTheTemplateThenUpdated()
    {
        test::ArrGuideFixture f;
        f.arr.customFormats = {
            QJsonObject {{u"id"_s, 1}, {u"name"_s, u"HD Bluray Tier 01"_s}},
            QJsonObject {{u"id"_s, 2}, {u"name"_s, u"Repack/Proper"_s}},
            QJsonObject {{u"id"_s, 3}, {u"name"_s, u"BR-DISK"_s}},
            QJsonObject {{u"id"_s, 4}, {u"name"_s, u"My Own"_s}},
            QJsonObject {{u"id"_s, 5}, {u"name"_s, u"Kivo: Block Hash Releases"_s}},
        };
        f.arr.qualityProfiles = {templateProfile()};

        const std::optional<qint64> created = test::runTask(f.guides.applyTrashQualityProfile(
            f.arr.baseUrl(), f.connection, u"radarr"_s, u"hd-bluray-web"_s, std::nullopt, true));

        QCOMPARE(created, std::optional<qint64>(2));
        QJsonObject sent =
            f.arr.server().requests("POST", u"/api/v3/qualityprofile"_s).first().json().object();
        QVERIFY(!sent.contains(u"id"_s));
        QJsonObject expected = templateProfile();
        expected.remove(u"id"_s);
        expected.insert(u"name"_s, u"HD Bluray + WEB"_s);
        expected.insert(u"upgradeAllowed"_s, true);
        expected.insert(u"minFormatScore"_s, 0);
        expected.insert(u"cutoffFormatScore"_s, 10000);
        expected.insert(u"minUpgradeFormatScore"_s, 1);
        expected.insert(u"cutoff"_s, 7);
        QJsonArray items = expected.value(u"items"_s).toArray();
        for (int i : {0, 1}) {
            QJsonObject item = items.at(i).toObject();
            item.insert(u"allowed"_s, true);
            items.replace(i, item);
        }
        expected.insert(u"items"_s, items);
        QCOMPARE(sent, expected);

        // Then scored: the definition's formats from the built-in scores, BR-DISK by its name,
        // formats the guide does not know kept as they were.
        const QJsonObject stored = f.arr.qualityProfiles.last().toObject();
        QCOMPARE(scoreOf(stored, 1), 1800);
        QCOMPARE(scoreOf(stored, 2), 5);
        QCOMPARE(scoreOf(stored, 3), -10000);
        QCOMPARE(scoreOf(stored, 4), 77);
        QCOMPARE(scoreOf(stored, 5), -12000);
        QCOMPARE(stored.value(u"items"_s), expected.value(u"items"_s));

        // A second run finds the profile by name; upgrades off keeps them off.
        f.arr.server().clearRequests();
        const std::optional<qint64> updated = test::runTask(f.guides.applyTrashQualityProfile(
            f.arr.baseUrl(), f.connection, u"radarr"_s, u"hd-bluray-web"_s, std::nullopt, false));
        QCOMPARE(updated, created);
        QCOMPARE(f.writes(), QStringList(2, u"PUT /api/v3/qualityprofile/2"_s));
        QCOMPARE(f.arr.qualityProfiles.size(), 2);
        QCOMPARE(f.arr.qualityProfiles.last().toObject().value(u"upgradeAllowed"_s), false);
    }

    void guideProfileFailures_data()
    {
        QTest::addColumn<QString>("profileName");
        QTest::addColumn<QJsonArray>("profiles");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<test::FakeAnswer>("answer");
        QTest::addColumn<QString>("log");

        const QJsonArray one {templateProfile()};
        QTest::newRow("no such guide profile")
            << u"uhd-bluray-web"_s << one << QByteArray("GET") << test::FakeAnswer()
            << u"[WARNING] ⚠️ Could not download TRaSH quality profile 'uhd-bluray-web' for "
               u"Radarr"_s;
        QTest::newRow("no template")
            << u"hd-bluray-web"_s << QJsonArray() << QByteArray("GET") << test::FakeAnswer()
            << u"[WARNING] ⚠️ No existing quality profiles on Radarr to use as template"_s;
        QTest::newRow("list refused: silent")
            << u"hd-bluray-web"_s << one << QByteArray("GET") << test::FakeAnswer(401) << QString();
        QTest::newRow("create refused")
            << u"hd-bluray-web"_s << one << QByteArray("POST")
            << test::FakeAnswer(400, R"([{"errorMessage":"Must be unique"}])")
            << u"[WARNING] ⚠️ Could not create Radarr quality profile 'HD Bluray + WEB' (HTTP "
               u"400): [{\"errorMessage\":\"Must be unique\"}]"_s;
        QTest::newRow("create answered without an id: silent")
            << u"hd-bluray-web"_s << one << QByteArray("POST") << test::FakeAnswer(201, "{}")
            << QString();
    }

    void guideProfileFailures()
    {
        QFETCH(QString, profileName);
        QFETCH(QJsonArray, profiles);
        QFETCH(QByteArray, method);
        QFETCH(test::FakeAnswer, answer);
        QFETCH(QString, log);
        test::ArrGuideFixture f;
        f.arr.qualityProfiles = profiles;
        if (answer.status != 200)
            f.arr.server().on(method, u"/api/v3/qualityprofile"_s).reply(answer);
        const test::LogWatch watch;

        QCOMPARE(test::runTask(f.guides.applyTrashQualityProfile(
                     f.arr.baseUrl(), f.connection, u"radarr"_s, profileName, std::nullopt, true)),
                 std::optional<qint64>());
        QCOMPARE(watch.lines(), log.isEmpty() ? QStringList() : QStringList {log});
        QVERIFY(f.arr.server().requests("PUT", u"/api/v3/**"_s).isEmpty());
    }

    void animePreferenceScoresSonarrOnly_data()
    {
        QTest::addColumn<QString>("serviceName");
        QTest::addColumn<int>("preference");
        QTest::addColumn<QList<std::optional<qint64>>>("scores"); // raws, dual audio, dubs only
        using Preference = ArrGuideService::AnimePreference;
        QTest::newRow("Sonarr raws")
            << u"Sonarr"_s << int(Preference::raws) << QList<std::optional<qint64>> {500, 100, 50};
        QTest::newRow("Sonarr dubbed") << u"Sonarr"_s << int(Preference::dubbed)
                                       << QList<std::optional<qint64>> {-10000, 200, 100};
        // Radarr's tables know none of these ids or names: named ones score 0, Dubs Only stays.
        QTest::newRow("Radarr ignores the preference")
            << u"Radarr"_s << int(Preference::raws)
            << QList<std::optional<qint64>> {0, 0, std::nullopt};
    }

    void animePreferenceScoresSonarrOnly()
    {
        QFETCH(QString, serviceName);
        QFETCH(int, preference);
        QFETCH(QList<std::optional<qint64>>, scores);
        test::ArrGuideFixture f(test::FakeArr::Kind::sonarr);
        f.arr.customFormats = {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Anime Raws"_s}},
                               QJsonObject {{u"id"_s, 2}, {u"name"_s, u"Anime Dual Audio"_s}},
                               QJsonObject {{u"id"_s, 3}, {u"name"_s, u"Dubs Only"_s}}};
        QJsonObject profile = templateProfile();
        profile.remove(u"formatItems"_s);
        f.arr.qualityProfiles = {profile};
        const QJsonObject definition {
            {u"formatItems"_s,
             QJsonObject {{u"Anime Raws"_s, u"b4a1b3d705159cdca36d71e57ca86871"_s},
                          {u"Anime Dual Audio"_s, u"418f50b10f1907201b6cfdf881f467b7"_s}}}};

        test::runTask(
            f.guides.applyTrashProfileScores(f.arr.baseUrl(), u"key"_s, 1, definition, serviceName,
                                             ArrGuideService::AnimePreference(preference)));

        const QJsonObject stored = f.arr.qualityProfiles.first().toObject();
        QCOMPARE((QList<std::optional<qint64>> {scoreOf(stored, 1), scoreOf(stored, 2),
                                                scoreOf(stored, 3)}),
                 scores);
        QCOMPARE(f.guides.trashScoresCache().size(), serviceName == u"Radarr"_s ? 79 : 109);
    }

    void qualityIdSearchesDepthFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("quality in a group") << u"HDTV-1080p"_s << std::optional<qint64>(3);
        QTest::newRow("group") << u"WEB 1080p"_s << std::optional<qint64>(1001);
        QTest::newRow("top-level quality") << u"Unknown"_s << std::optional<qint64>(20);
        QTest::newRow("absent") << u"Remux-2160p"_s << std::optional<qint64>();
    }

    void qualityIdSearchesDepthFirst()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<qint64>, id);
        QCOMPARE(qualityprofile::qualityId(name, templateProfile().value(u"items"_s).toArray()),
                 id);
        QCOMPARE(qualityprofile::qualityId(name, QJsonArray()), std::optional<qint64>());
    }

    void mergeCopiesFlagsByName()
    {
        QJsonArray into = templateProfile().value(u"items"_s).toArray();
        const QJsonArray before = into;
        const QJsonArray from {
            QJsonObject {{u"name"_s, u"Unknown"_s}, {u"allowed"_s, true}},
            QJsonObject {{u"name"_s, u"Unknown"_s}, {u"allowed"_s, u"yes"_s}},
            QJsonObject {{u"name"_s, u"HDTV-1080p"_s}, {u"allowed"_s, false}},
        };
        qualityprofile::mergeAllowedQualities(from, into);
        // The later "Unknown" wins (not a boolean: false); the grouped HDTV-1080p and the
        // nameless item are left alone.
        QCOMPARE(into.at(2).toObject().value(u"allowed"_s), false);
        into.replace(2, before.at(2));
        QCOMPARE(into, before);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::QualityProfilesTest)
#include "tst_qualityprofiles.moc"
