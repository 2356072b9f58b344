#include "arr/ApiKeyCache.h"
#include "arr/SonarrService.h"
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
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::SonarrAnimePreferenceTest)
#include "tst_sonarranimepreference.moc"
