#include "ArrGuideFixture.h"
#include "platform/Http.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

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
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::QualityProfilesTest)
#include "tst_qualityprofiles.moc"
