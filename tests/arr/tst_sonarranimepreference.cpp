#include "arr/AnimeReleaseProfiles.h"
#include "arr/ApiKeyCache.h"
#include "arr/ReleaseTitleClassifiers.h"
#include "arr/SonarrService.h"
#include "core/models/IntegrationError.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/MemorySecretStore.h"
#include "support/FakeArr.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

struct Fixture
{
    Fixture()
    {
        connection.id = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00cf4fc964ff"_s);
        connection.serverURL = sonarr.baseUrl();
        test::runTask(service.saveAPIKey(u"key"_s, connection.id));
    }

    QList<test::RecordedRequest> sent(const QByteArray &method, const QString &path)
    {
        return sonarr.server().requests(method, path);
    }

    platform::MemorySecretStore secrets;
    ApiKeyCache cache {ApiKeyCache::secretStoreReader(secrets)};
    platform::ManualClock clock;
    SonarrService service {secrets, cache, clock};
    test::FakeArr sonarr {test::FakeArr::Kind::sonarr, u"key"_s};
    SonarrConnection connection;
};

QJsonObject tag(qint64 id, const QString &label)
{
    return QJsonObject {{u"id"_s, id}, {u"label"_s, label}};
}

QJsonObject animeSeries(qint64 id, const QString &title, std::optional<QJsonArray> tags)
{
    QJsonObject series {{u"id"_s, id},
                        {u"tvdbId"_s, 1000 + id},
                        {u"title"_s, title},
                        {u"monitored"_s, true},
                        {u"seriesType"_s, u"anime"_s}};
    if (tags)
        series.insert(u"tags"_s, *tags);
    return series;
}

QJsonObject profile(qint64 id, const QString &name, const QJsonValue &required,
                    const QJsonValue &ignored, const QJsonArray &tags)
{
    return QJsonObject {{u"id"_s, id},           {u"name"_s, name},
                        {u"enabled"_s, true},    {u"required"_s, required},
                        {u"ignored"_s, ignored}, {u"tags"_s, tags}};
}

QStringList namesOf(const QList<test::RecordedRequest> &requests)
{
    QStringList names;
    for (const test::RecordedRequest &request : requests)
        names.append(request.json().object().value(u"name"_s).toString());
    return names;
}

} // namespace

class SonarrAnimePreferenceTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    // The series list alone decides which series are fetched and written; a written record goes
    // back whole with only its tags changed.
    void tagsEveryAnimeSeries()
    {
        Fixture f;
        f.sonarr.tags = {tag(7, u"subbed"_s), tag(9, u"Dubbed"_s)};
        QJsonObject unknownMembers = animeSeries(1, u"Frieren"_s, QJsonArray {4, 7, 4});
        unknownMembers.insert(u"qualityProfileId"_s, 6);
        unknownMembers.insert(
            u"seasons"_s,
            QJsonArray {QJsonObject {{u"seasonNumber"_s, 1}, {u"monitored"_s, true}}});
        unknownMembers.insert(u"futureMember"_s, QJsonObject {{u"nested"_s, u"kept"_s}});
        QJsonObject japaneseAnimation {
            {u"id"_s, 3},
            {u"tvdbId"_s, 1003},
            {u"title"_s, u"Mushishi"_s},
            {u"monitored"_s, true},
            {u"seriesType"_s, u"standard"_s},
            {u"genres"_s, QJsonArray {u"Drama"_s, u"Animation"_s}},
            {u"originalLanguage"_s, QJsonObject {{u"id"_s, 8}, {u"name"_s, u"Japanese"_s}}},
            {u"tags"_s, QJsonArray {7}}};
        QJsonObject capitalType = animeSeries(4, u"Arcane"_s, QJsonArray {7});
        capitalType.insert(u"seriesType"_s, u"Anime"_s);
        capitalType.insert(u"genres"_s, QJsonArray {u"Anime"_s});
        capitalType.insert(u"originalLanguage"_s, QJsonObject {{u"name"_s, u"English"_s}});
        QJsonObject japaneseDrama = japaneseAnimation;
        japaneseDrama.insert(u"id"_s, 5);
        japaneseDrama.insert(u"genres"_s, QJsonArray {u"Drama"_s});
        f.sonarr.series = {unknownMembers, animeSeries(2, u"Dandadan"_s, QJsonArray {9, 3}),
                           japaneseAnimation, capitalType, japaneseDrama};
        const test::LogWatch watch;

        test::runTask(f.service.applyAnimePreferenceTags(u"DUBBED"_s, f.connection));

        QJsonObject expected = unknownMembers;
        expected.insert(u"tags"_s, QJsonArray {4, 9});
        QCOMPARE(f.sonarr.series.at(0).toObject(), expected);
        QCOMPARE(f.sonarr.series.at(2).toObject().value(u"tags"_s), QJsonValue(QJsonArray {9}));
        QStringList written;
        for (const test::RecordedRequest &request : f.sent("PUT", u"/api/v3/series/*"_s))
            written.append(request.path);
        QCOMPARE(written, (QStringList {u"/api/v3/series/1"_s, u"/api/v3/series/3"_s}));
        QCOMPARE(f.sent("GET", u"/api/v3/series/*"_s).size(), 2);
        QVERIFY(f.sent("POST", u"/api/v3/tag"_s).isEmpty());
        QCOMPARE(
            watch.lines(),
            QStringList {u"[INFO] 🏷️ Set anime preference 'dubbed' on 2 of 3 anime series"_s});
    }

    void createsOnlyTheWantedTag()
    {
        Fixture f;
        f.sonarr.series = {animeSeries(1, u"Mob Psycho"_s, std::nullopt)};

        test::runTask(f.service.applyAnimePreferenceTags(std::nullopt, f.connection));

        const auto created = f.sent("POST", u"/api/v3/tag"_s);
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().json().object().value(u"label"_s).toString(), u"subbed"_s);
        QCOMPARE(f.sonarr.series.at(0).toObject().value(u"tags"_s), QJsonValue(QJsonArray {1}));
    }

    void refusedWriteIsWarnedAndCounted()
    {
        Fixture f;
        f.sonarr.tags = {tag(9, u"dubbed"_s)};
        f.sonarr.series = {animeSeries(1, u"One"_s, QJsonArray {}),
                           animeSeries(2, u"Two"_s, QJsonArray {}),
                           animeSeries(3, u"Three"_s, QJsonArray {9})};
        f.sonarr.server().on("PUT", u"/api/v3/series/2"_s).reply(400);
        const test::LogWatch watch;

        test::runTask(f.service.applyAnimePreferenceTags(u"dubbed"_s, f.connection));

        QCOMPARE(watch.lines(),
                 (QStringList {
                     u"[WARNING] ⚠️ Failed to set the anime preference tag on 'Two'"_s,
                     u"[INFO] 🏷️ Set anime preference 'dubbed' on 1 of 3 anime series"_s}));
    }

    void transportFailureStopsTheRun()
    {
        Fixture f;
        f.sonarr.tags = {tag(9, u"dubbed"_s)};
        f.sonarr.series = {animeSeries(1, u"One"_s, QJsonArray {}),
                           animeSeries(2, u"Two"_s, QJsonArray {}),
                           animeSeries(3, u"Three"_s, QJsonArray {})};
        test::FakeAnswer cut {200, "{\"id\""_ba, {{"Content-Length", "100"}}};
        cut.dropConnection = true;
        f.sonarr.server().on("GET", u"/api/v3/series/2"_s).reply(cut);
        const test::LogWatch watch;

        test::runTask(f.service.applyAnimePreferenceTags(u"dubbed"_s, f.connection));

        QCOMPARE(f.sonarr.series.at(0).toObject().value(u"tags"_s), QJsonValue(QJsonArray {9}));
        QVERIFY(f.sent("GET", u"/api/v3/series/3"_s).isEmpty());
        QCOMPARE(watch.lines().size(), 1);
        QVERIFY(watch.lines().first().startsWith(u"[ERROR] ❌ Failed to tag anime series: "_s));
    }

    void nothingToChange()
    {
        Fixture f;
        f.sonarr.tags = {tag(9, u"dubbed"_s)};
        f.sonarr.series = {animeSeries(1, u"One"_s, QJsonArray {9})};
        const test::LogWatch watch;

        test::runTask(f.service.applyAnimePreferenceTags(u"dubbed"_s, f.connection));

        QVERIFY(f.sent("GET", u"/api/v3/series/*"_s).isEmpty());
        // The summary is a debug line, which the log does not keep.
        QVERIFY(watch.lines().isEmpty());
    }

    void syncWritesTheProfilesOfThePreference_data()
    {
        QTest::addColumn<std::optional<QString>>("preference");
        QTest::addColumn<QStringList>("created");
        QTest::newRow("dubbed") << std::optional(u"dubbed"_s)
                                << QStringList {animeprofiles::dubbedProfileName,
                                                animeprofiles::unwantedFormatsName};
        QTest::newRow("subbed") << std::optional(u"subbed"_s)
                                << QStringList {animeprofiles::subbedProfileName,
                                                animeprofiles::unwantedFormatsName};
        QTest::newRow("Dubbed with a capital")
            << std::optional(u"Dubbed"_s) << QStringList {animeprofiles::unwantedFormatsName};
        QTest::newRow("absent") << std::optional<QString>()
                                << QStringList {animeprofiles::unwantedFormatsName};
    }

    void syncWritesTheProfilesOfThePreference()
    {
        QFETCH(std::optional<QString>, preference);
        QFETCH(QStringList, created);
        Fixture f;
        f.sonarr.tags = {tag(3, u"dubbed"_s), tag(4, u"subbed"_s)};

        test::runTask(f.service.syncAnimeReleaseProfiles(preference, u"en"_s, f.connection));

        const auto posted = f.sent("POST", u"/api/v3/releaseprofile"_s);
        QCOMPARE(namesOf(posted), created);
        const QJsonObject first = posted.first().json().object();
        QCOMPARE(first.value(u"tags"_s).toArray().size(), created.size() - 1);
        QCOMPARE(first.value(u"enabled"_s), QJsonValue(true));
        QCOMPARE(first.value(u"indexerId"_s), QJsonValue(0));
        QCOMPARE(first.value(u"includePreferredWhenRenaming"_s), QJsonValue(false));
        QCOMPARE(posted.last().json().object().value(u"ignored"_s),
                 QJsonValue(QJsonArray {u"Mp4"_s, u"mp4"_s, u"x265.mp4"_s}));
        // The tag step follows whatever was written.
        QCOMPARE(f.sent("GET", u"/api/v3/series"_s).size(), 1);
    }

    void syncBindsTheDubbedProfileToItsTag()
    {
        Fixture f;
        f.sonarr.tags = {tag(3, u"Dubbed"_s)};
        const test::LogWatch watch;

        test::runTask(f.service.syncAnimeReleaseProfiles(u"dubbed"_s, u"en"_s, f.connection));

        const QJsonObject dubbed = f.sonarr.releaseProfiles.at(0).toObject();
        QCOMPARE(dubbed.value(u"tags"_s), QJsonValue(QJsonArray {3}));
        QCOMPARE(
            dubbed.value(u"required"_s),
            QJsonValue(QJsonArray::fromStringList(DubReleaseTitle::releaseProfileTerms(u"en"_s))));
        QCOMPARE(dubbed.value(u"preferred"_s).toArray().first(),
                 QJsonValue(QJsonObject {{u"key"_s, u"dub"_s}, {u"value"_s, 100}}));
        QVERIFY(f.sent("POST", u"/api/v3/tag"_s).isEmpty());
        QVERIFY(watch.lines().contains(
            u"[INFO] Created Sonarr release profile: Dubbed Anime Profile with tags [3]"_s));
        QVERIFY(watch.lines().contains(
            u"[INFO] Created Sonarr release profile: Unwanted Formats with tags []"_s));
    }

    // Only the first profile of a name is rewritten; what the definition leaves open keeps the
    // stored value.
    void syncUpdatesStoredProfiles()
    {
        Fixture f;
        f.sonarr.tags = {tag(4, u"subbed"_s)};
        QJsonObject unwanted = profile(5, animeprofiles::unwantedFormatsName, u"mp4"_s,
                                       QJsonArray {u"mp4"_s}, QJsonArray {4});
        unwanted.insert(u"preferred"_s,
                        QJsonArray {QJsonObject {{u"key"_s, u"hand"_s}, {u"value"_s, 7}}});
        unwanted.insert(u"includePreferredWhenRenaming"_s, true);
        unwanted.insert(u"indexerId"_s, 2);
        const QJsonObject second =
            profile(6, animeprofiles::subbedProfileName, QJsonArray(), QJsonArray(), QJsonArray());
        f.sonarr.releaseProfiles = {
            profile(1, animeprofiles::subbedProfileName, QJsonArray(), QJsonArray(), QJsonArray()),
            second, unwanted};

        test::runTask(f.service.syncAnimeReleaseProfiles(u"subbed"_s, u"fr"_s, f.connection));

        QVERIFY(f.sent("POST", u"/api/v3/releaseprofile"_s).isEmpty());
        QCOMPARE(f.sent("PUT", u"/api/v3/releaseprofile/*"_s).size(), 2);
        const QJsonObject subbed = f.sonarr.releaseProfiles.at(0).toObject();
        QCOMPARE(subbed.value(u"tags"_s), QJsonValue(QJsonArray {4}));
        QCOMPARE(animeprofiles::releaseProfileTermList(subbed.value(u"ignored"_s)),
                 animeprofiles::subbedAnimeProfile(u"fr"_s).ignored);
        QCOMPARE(f.sonarr.releaseProfiles.at(1).toObject(), second);
        QJsonObject expected = unwanted;
        expected.insert(u"required"_s, QJsonArray());
        expected.insert(u"ignored"_s, QJsonArray {u"Mp4"_s, u"mp4"_s, u"x265.mp4"_s});
        expected.insert(u"tags"_s, QJsonArray());
        QCOMPARE(f.sonarr.releaseProfiles.at(2).toObject(), expected);
    }

    void syncEndsQuietlyWithoutTheEndpoint()
    {
        Fixture f;
        f.sonarr.server().on("GET", u"/api/v3/releaseprofile"_s).reply(404);
        const test::LogWatch watch;

        test::runTask(f.service.syncAnimeReleaseProfiles(u"dubbed"_s, u"en"_s, f.connection));

        QCOMPARE(f.sonarr.server().requests().size(), 1);
        QCOMPARE(watch.lines(),
                 QStringList {u"[INFO] Sonarr release profiles endpoint not available (likely "
                              "Sonarr v4 — uses Custom Formats instead)"_s});
    }

    void syncFailures()
    {
        Fixture f;
        f.sonarr.server().on("GET", u"/api/v3/releaseprofile"_s).replySequence({500, 200});
        QCOMPARE(test::failureOf<IntegrationError>(
                     f.service.syncAnimeReleaseProfiles(u"dubbed"_s, u"en"_s, f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));

        // A refused write is logged and the next profile still written; a tag that cannot be
        // had leaves its profile unwritten.
        f.sonarr.server().on("POST", u"/api/v3/tag"_s).reply(500);
        f.sonarr.server()
            .on("POST", u"/api/v3/releaseprofile"_s)
            .replySequence({{400, "Unwanted term"_ba}, 201});
        f.sonarr.tags = {tag(4, u"subbed"_s)};
        const test::LogWatch watch;
        test::runTask(f.service.syncAnimeReleaseProfiles(u"dubbed"_s, u"en"_s, f.connection));
        QCOMPARE(watch.lines().mid(0, 2),
                 (QStringList {u"[WARNING] Sonarr 'Dubbed Anime Profile' not written: its "
                               "preference tag could not be read or created"_s,
                               u"[WARNING] Could not create Sonarr release profile 'Unwanted "
                               "Formats' (HTTP 400): Unwanted term"_s}));
        QCOMPARE(namesOf(f.sent("POST", u"/api/v3/releaseprofile"_s)),
                 QStringList {animeprofiles::unwantedFormatsName});

        // A write that never got an answer ends the sync before the tag step.
        f.sonarr.server().clearRequests();
        test::FakeAnswer cut {200, "{"_ba, {{"Content-Length", "100"}}};
        cut.dropConnection = true;
        f.sonarr.server().on("POST", u"/api/v3/releaseprofile"_s).reply(cut);
        QVERIFY(test::failureOf<platform::HttpError>(
            f.service.syncAnimeReleaseProfiles(std::nullopt, u"en"_s, f.connection)));
        QVERIFY(f.sent("GET", u"/api/v3/series"_s).isEmpty());
    }

    void checkRunsTheSyncOnlyWhenNeeded_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QJsonArray>("stored");
        QTest::addColumn<QString>("line");

        const auto dubbed = animeprofiles::dubbedAnimeProfile(u"en"_s);
        const auto subbed = animeprofiles::subbedAnimeProfile(u"en"_s);
        const QJsonArray tagged {4};
        QStringList shuffled = subbed.ignored;
        std::reverse(shuffled.begin(), shuffled.end());
        const QJsonObject unwanted = profile(9, animeprofiles::unwantedFormatsName, QJsonArray(),
                                             QJsonArray {u"Mp4"_s}, QJsonArray());

        QTest::newRow("no anime profile yet") << u"subbed"_s << QJsonArray {unwanted} << QString();
        QTest::newRow("current in another order")
            << u"subbed"_s
            << QJsonArray {profile(1, subbed.name, QJsonArray(),
                                   QJsonArray::fromStringList(shuffled), tagged)}
            << QString();
        QTest::newRow("terms as comma text")
            << u"dubbed"_s
            << QJsonArray {profile(1, dubbed.name, dubbed.required.join(u", "_s),
                                   dubbed.ignored.join(u","_s), tagged)}
            << QString();
        QTest::newRow("without tags")
            << u"subbed"_s
            << QJsonArray {profile(1, subbed.name, QJsonArray(),
                                   QJsonArray::fromStringList(subbed.ignored), QJsonArray())}
            << u"[INFO] Sonarr 'Subbed Anime Profile' is out of date; re-applying release "
               "profiles for 'subbed'"_s;
        QTest::newRow("other preference's profile only")
            << u"subbed"_s
            << QJsonArray {profile(1, dubbed.name, QJsonArray::fromStringList(dubbed.required),
                                   QJsonArray::fromStringList(dubbed.ignored), tagged)}
            << u"[INFO] Sonarr 'Subbed Anime Profile' is missing; re-applying release profiles "
               "for 'subbed'"_s;
    }

    void checkRunsTheSyncOnlyWhenNeeded()
    {
        QFETCH(QString, preference);
        QFETCH(QJsonArray, stored);
        QFETCH(QString, line);
        Fixture f;
        f.sonarr.tags = {tag(4, preference)};
        f.sonarr.releaseProfiles = stored;
        const test::LogWatch watch;

        test::runTask(f.service.ensureAnimeReleaseProfiles(preference, u"en"_s, f.connection));

        const bool synced = !f.sent("PUT", u"/api/v3/releaseprofile/*"_s).isEmpty()
            || !f.sent("POST", u"/api/v3/releaseprofile"_s).isEmpty();
        QCOMPARE(synced, !line.isEmpty());
        QCOMPARE(watch.lines().value(0), line);
    }

    void checkSwallowsFailures()
    {
        Fixture f;
        f.sonarr.server().on("GET", u"/api/v3/releaseprofile"_s).reply(404);
        const test::LogWatch watch;
        test::runTask(f.service.ensureAnimeReleaseProfiles(u"dubbed"_s, u"en"_s, f.connection));
        QVERIFY(watch.lines().isEmpty());

        f.connection.id = QUuid::fromString(u"00000000-0000-0000-0000-000000000001"_s);
        test::runTask(f.service.ensureAnimeReleaseProfiles(u"dubbed"_s, u"en"_s, f.connection));
        QCOMPARE(watch.lines(),
                 QStringList {
                     u"[WARNING] Sonarr anime release profile check failed: "_s
                     + IntegrationError(IntegrationError::Case::missingAPIKey).errorDescription()});
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::SonarrAnimePreferenceTest)
#include "tst_sonarranimepreference.moc"
