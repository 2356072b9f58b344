#include "ArrGuideFixture.h"
#include "arr/guides/CustomFormatRules.h"
#include "arr/guides/QualityProfileRules.h"
#include "platform/Http.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

Q_DECLARE_METATYPE(kivora::test::FakeAnswer)
Q_DECLARE_METATYPE(std::optional<qint64>)

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const QString hashFormat = u"Kivo: Block Hash Releases"_s;

// Our hash format's conditions as a server may hold them: other names, the other order,
// extra keys in the fields.
QJsonArray hashConditionsAsServerHoldsThem()
{
    QJsonArray conditions;
    const QJsonArray wanted = customformat::hashNameBlockFormat().specifications;
    for (qsizetype i = wanted.size() - 1; i >= 0; --i) {
        QJsonObject condition = wanted.at(i).toObject();
        condition.insert(u"name"_s, u"renamed by hand"_s);
        QJsonObject field = condition.value(u"fields"_s).toArray().first().toObject();
        field.insert(u"order"_s, 0);
        field.insert(u"label"_s, u"Regular Expression"_s);
        condition.insert(u"fields"_s, QJsonArray {field});
        conditions.append(condition);
    }
    return conditions;
}

QJsonObject profile(qint64 id, const QJsonArray &formatItems, qint64 minimum = 0)
{
    return QJsonObject {{u"id"_s, id},
                        {u"name"_s, u"HD-1080p"_s},
                        {u"minFormatScore"_s, minimum},
                        {u"cutoff"_s, 7},
                        {u"language"_s, QJsonObject {{u"id"_s, 1}, {u"name"_s, u"English"_s}}},
                        {u"formatItems"_s, formatItems}};
}

QJsonObject formatItem(qint64 format, qint64 score)
{
    return QJsonObject {{u"format"_s, format}, {u"name"_s, u"f"_s}, {u"score"_s, score}};
}

// The score `name` has in the server's profile `id`, if any.
std::optional<qint64> scoreIn(const test::FakeArr &arr, qint64 id, const QString &name)
{
    for (const QJsonValue &held : arr.qualityProfiles) {
        if (held.toObject().value(u"id"_s).toInteger() != id)
            continue;
        for (const QJsonValue &item : held.toObject().value(u"formatItems"_s).toArray()) {
            if (item.toObject().value(u"name"_s).toString() == name)
                return item.toObject().value(u"score"_s).toInteger();
        }
    }
    return std::nullopt;
}

} // namespace

class ArrCustomFormatsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void specificationKeysIgnoreNamesAndOrder()
    {
        QCOMPARE(
            customformat::specificationKeys(hashConditionsAsServerHoldsThem()),
            customformat::specificationKeys(customformat::hashNameBlockFormat().specifications));
        const QJsonObject condition {
            {u"implementation"_s, u"LanguageSpecification"_s},
            {u"negate"_s, true},
            {u"required"_s, 1},
            {u"fields"_s,
             QJsonArray {QJsonObject {{u"name"_s, u"value"_s}, {u"value"_s, 4}},
                         QJsonObject {{u"name"_s, u"exceptLanguage"_s}, {u"value"_s, false}},
                         QJsonObject {{u"value"_s, u"nameless"_s}}}},
        };
        QCOMPARE(customformat::specificationKey(condition),
                 u"LanguageSpecification|true|false|exceptLanguage=false&value=4"_s);
        QCOMPARE(customformat::specificationKeys(QJsonValue(u"x"_s)), QStringList());
    }

    void upsertMatchesTheExactNameAndComparesConditions_data()
    {
        QTest::addColumn<QJsonArray>("held");
        QTest::addColumn<QStringList>("writes");

        QTest::newRow("absent: created")
            << QJsonArray() << QStringList {u"POST /api/v3/customformat"_s};
        QTest::newRow("name in other letter case: created")
            << QJsonArray {QJsonObject {{u"id"_s, 4},
                                        {u"name"_s, u"kivo: block hash releases"_s},
                                        {u"specifications"_s, hashConditionsAsServerHoldsThem()}}}
            << QStringList {u"POST /api/v3/customformat"_s};
        QTest::newRow("same tests, other names, order and renaming flag: left alone")
            << QJsonArray {QJsonObject {{u"id"_s, 4},
                                        {u"name"_s, hashFormat},
                                        {u"includeCustomFormatWhenRenaming"_s, true},
                                        {u"specifications"_s, hashConditionsAsServerHoldsThem()}}}
            << QStringList();
        QTest::newRow("only the expression differs: the first of two updated")
            << QJsonArray {QJsonObject {{u"id"_s, 4},
                                        {u"name"_s, hashFormat},
                                        {u"specifications"_s,
                                         QJsonArray {test::titleCondition(
                                             u"Hex Hash Title"_s, u"^[a-f0-9]{40}$"_s, false)}}},
                           QJsonObject {{u"id"_s, 9}, {u"name"_s, hashFormat}}}
            << QStringList {u"PUT /api/v3/customformat/4"_s};
        QTest::newRow("no conditions held: updated")
            << QJsonArray {QJsonObject {{u"id"_s, 4}, {u"name"_s, hashFormat}}}
            << QStringList {u"PUT /api/v3/customformat/4"_s};
    }

    void upsertMatchesTheExactNameAndComparesConditions()
    {
        QFETCH(QJsonArray, held);
        QFETCH(QStringList, writes);
        test::ArrGuideFixture f;
        f.arr.customFormats = held;
        f.arr.qualityProfiles = {profile(1, {formatItem(50, 1800)})};

        QVERIFY(test::runTask(f.guides.ensureHashNameBlockFormat(f.arr.baseUrl(), f.connection)));

        // Besides the format, only the profile's block score is written.
        QCOMPARE(f.writes(), writes + QStringList {u"PUT /api/v3/qualityprofile/1"_s});
        const QJsonObject wanted {
            {u"name"_s, hashFormat},
            {u"includeCustomFormatWhenRenaming"_s, false},
            {u"specifications"_s, customformat::hashNameBlockFormat().specifications}};
        if (!writes.isEmpty()) {
            QJsonObject sent = f.arr.server().requests().at(1).json().object();
            if (writes.first().startsWith(u"PUT"_s)) {
                QCOMPARE(sent.take(u"id"_s).toInteger(), 4);
            }
            QCOMPARE(sent, wanted);
        }
        QCOMPARE(scoreIn(f.arr, 1, hashFormat), -11800);
    }

    void formatNamedWithoutIdIsCreatedAgain()
    {
        test::ArrGuideFixture f;
        f.arr.customFormats = {QJsonObject {{u"id"_s, u"4"_s}, {u"name"_s, hashFormat}}};
        f.arr.qualityProfiles = {profile(1, {})};

        QVERIFY(test::runTask(f.guides.ensureHashNameBlockFormat(f.arr.baseUrl(), f.connection)));

        // The scoring finds the id-less record first and scores nothing.
        QCOMPARE(f.writes(), QStringList {u"POST /api/v3/customformat"_s});
        QCOMPARE(f.arr.customFormats.size(), 2);
    }

    void upsertFailuresGiveFalse_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<test::FakeAnswer>("answer");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QStringList>("log");

        const QByteArray longBody = QByteArray(299, 'x') + "yz";
        QTest::newRow("list refused: silent")
            << u"GET"_s << test::FakeAnswer(404) << true << QStringList();
        QTest::newRow("list not json: silent")
            << u"GET"_s << test::FakeAnswer(200, "<html>") << true << QStringList();
        QTest::newRow("create refused: body cut to 300")
            << u"POST"_s << test::FakeAnswer(400, longBody) << true
            << QStringList {u"[WARNING] Could not create 'Kivo: Block Hash Releases' on Radarr "
                            u"(HTTP 400): "_s
                            + QString::fromLatin1(longBody.left(300))};
        QTest::newRow("refusal not utf-8")
            << u"POST"_s << test::FakeAnswer(500, "\xff\xfe") << true
            << QStringList {u"[WARNING] Could not create 'Kivo: Block Hash Releases' on Radarr "
                            u"(HTTP 500): no body"_s};
        QTest::newRow("no key")
            << u"GET"_s << test::FakeAnswer(200) << false
            << QStringList {u"[WARNING] Could not ensure the 'Kivo: Block Hash Releases' custom "
                            u"format on Radarr: API key missing"_s};
    }

    void upsertFailuresGiveFalse()
    {
        QFETCH(QString, method);
        QFETCH(test::FakeAnswer, answer);
        QFETCH(bool, withKey);
        QFETCH(QStringList, log);
        test::ArrGuideFixture f;
        if (withKey)
            f.arr.server().on(method.toLatin1(), u"/api/v3/customformat"_s).reply(answer);
        const test::LogWatch watch;

        QVERIFY(!test::runTask(f.guides.ensureHashNameBlockFormat(
            f.arr.baseUrl(), withKey ? f.connection : f.keyless)));
        QCOMPARE(watch.lines(), log);
        QVERIFY(f.arr.qualityProfiles.isEmpty());
    }

    void blockScore_data()
    {
        QTest::addColumn<QJsonObject>("profile");
        QTest::addColumn<int>("score");
        QTest::newRow("minimum 100; 2000, 0, -500")
            << profile(1, {formatItem(1, 2000), formatItem(2, 0), formatItem(3, -500)}, 100)
            << -11900;
        QTest::newRow("minimum 0; 1800, 1000, 500")
            << profile(1, {formatItem(1, 1800), formatItem(2, 1000), formatItem(3, 500)}) << -13300;
        QTest::newRow("no minimum, no items") << QJsonObject() << -10000;
        QTest::newRow("scores that are no integers")
            << QJsonObject {{u"minFormatScore"_s, u"100"_s},
                            {u"formatItems"_s,
                             QJsonArray {QJsonObject {{u"score"_s, 2.5}},
                                         QJsonObject {{u"score"_s, u"9"_s}}}}}
            << -10000;
    }

    void blockScore()
    {
        QFETCH(QJsonObject, profile);
        QFETCH(int, score);
        QCOMPARE(qualityprofile::blockFormatScore(profile), score);
    }

    void blockFormatIsScoredInEveryProfile()
    {
        test::ArrGuideFixture f;
        f.arr.customFormats = {QJsonObject {{u"id"_s, 3}, {u"name"_s, u"kivo: block"_s}},
                               QJsonObject {{u"id"_s, 8}, {u"name"_s, u"Kivo: Block"_s}}};
        QJsonObject unnamed = profile(3, {});
        unnamed.remove(u"name"_s);
        unnamed.remove(u"formatItems"_s);
        f.arr.qualityProfiles = {
            profile(1, {formatItem(8, -10000)}),
            profile(2, {formatItem(8, 5), formatItem(20, 1000)}),
            unnamed,
        };
        const QJsonObject untouched = f.arr.qualityProfiles.at(1).toObject();
        const test::LogWatch watch;

        test::runTask(ArrGuideService::scoreBlockFormat(u"Kivo: Block"_s, f.arr.baseUrl(), u"key"_s,
                                                        u"Sonarr"_s));

        QCOMPARE(
            f.writes(),
            (QStringList {u"PUT /api/v3/qualityprofile/2"_s, u"PUT /api/v3/qualityprofile/3"_s}));
        QJsonObject expected = untouched;
        expected.insert(
            u"formatItems"_s,
            QJsonArray {QJsonObject {{u"format"_s, 8}, {u"name"_s, u"f"_s}, {u"score"_s, -11005}},
                        formatItem(20, 1000)});
        QCOMPARE(f.arr.qualityProfiles.at(1).toObject(), expected);
        QCOMPARE(f.arr.qualityProfiles.at(2).toObject().value(u"formatItems"_s),
                 QJsonArray({QJsonObject {
                     {u"format"_s, 8}, {u"name"_s, u"Kivo: Block"_s}, {u"score"_s, -10000}}}));
        QCOMPARE(
            watch.lines(),
            (QStringList {u"[INFO] Scored 'Kivo: Block' at -11005 on Sonarr profile "
                          u"'HD-1080p'"_s,
                          u"[INFO] Scored 'Kivo: Block' at -10000 on Sonarr profile 'ID 3'"_s}));
    }

    void blockScoringStopsAtATransferFailure()
    {
        test::ArrGuideFixture f;
        f.arr.customFormats = {QJsonObject {{u"id"_s, 8}, {u"name"_s, u"Kivo: Block"_s}}};
        f.arr.qualityProfiles = {profile(1, {}), profile(2, {}), profile(3, {})};
        test::FakeAnswer cut(200, "{", {{"Content-Length", "90"}});
        cut.dropConnection = true;
        f.arr.server().on("PUT", u"/api/v3/qualityprofile/2"_s).reply(cut);
        const test::LogWatch watch;

        test::runTask(ArrGuideService::scoreBlockFormat(u"Kivo: Block"_s, f.arr.baseUrl(), u"key"_s,
                                                        u"Radarr"_s));

        QCOMPARE(
            f.writes(),
            (QStringList {u"PUT /api/v3/qualityprofile/1"_s, u"PUT /api/v3/qualityprofile/2"_s}));
        QCOMPARE(watch.lines().size(), 2);
        QVERIFY(watch.lines().last().startsWith(
            u"[WARNING] Could not score 'Kivo: Block' on Radarr profiles: "_s));
    }

    void blockFormatsStayPutOnASecondRun()
    {
        test::ArrGuideFixture f(test::FakeArr::Kind::sonarr);
        for (int run = 0; run < 2; ++run) {
            QVERIFY(
                test::runTask(f.guides.ensureHashNameBlockFormat(f.arr.baseUrl(), f.connection)));
            QVERIFY(test::runTask(
                f.guides.ensureAudioDescriptionBlockFormat(f.arr.baseUrl(), f.connection)));
            QVERIFY(
                test::runTask(f.guides.ensureExecutableBlockFormat(f.arr.baseUrl(), f.connection)));
        }
        QCOMPARE(f.writes(), QStringList(3, u"POST /api/v3/customformat"_s));
        QStringList names;
        for (const QJsonValue &format : f.arr.customFormats)
            names.append(format.toObject().value(u"name"_s).toString());
        QCOMPARE(names,
                 (QStringList {hashFormat, u"Kivo: Block Audio Description"_s,
                               u"Kivo: Block Executable Releases"_s}));
    }
    void rejectScoringWritesOnlyWhereTheScoreDiffers()
    {
        test::ArrGuideFixture f;
        f.arr.customFormats = {
            QJsonObject {{u"id"_s, 3}, {u"name"_s, u"Kivo: Reject Non-german"_s}},
            QJsonObject {{u"id"_s, 5}, {u"name"_s, u"Kivo: Reject Non-German"_s}}};
        QJsonObject noItems = profile(3, {});
        noItems.remove(u"formatItems"_s);
        f.arr.qualityProfiles = {profile(1, {formatItem(5, -10000)}),
                                 profile(2, {formatItem(7, 10), formatItem(5, -500)}), noItems};
        f.arr.server().on("PUT", u"/api/v3/qualityprofile/2"_s).reply(400);
        // The list names profile 3 although the profile itself has no name member.
        f.arr.server().on("GET", u"/api/v3/qualityprofile/3"_s).reply(200, noItems);
        QJsonObject listed = noItems;
        listed.insert(u"name"_s, u"Anime"_s);
        f.arr.qualityProfiles.replace(2, listed);
        const test::LogWatch watch;

        test::runTask(ArrGuideService::scoreFormatInProfiles(
            f.arr.baseUrl(), u"key"_s, u"Kivo: Reject Non-German"_s, u"Radarr"_s));

        QCOMPARE(
            f.writes(),
            (QStringList {u"PUT /api/v3/qualityprofile/2"_s, u"PUT /api/v3/qualityprofile/3"_s}));
        QJsonObject expected =
            profile(2,
                    {formatItem(7, 10),
                     QJsonObject {{u"format"_s, 5}, {u"name"_s, u"f"_s}, {u"score"_s, -10000}}});
        QCOMPARE(
            f.arr.server().requests("PUT", u"/api/v3/qualityprofile/2"_s).first().json().object(),
            expected);
        expected = noItems;
        expected.insert(u"formatItems"_s,
                        QJsonArray {QJsonObject {{u"format"_s, 5},
                                                 {u"name"_s, u"Kivo: Reject Non-German"_s},
                                                 {u"score"_s, -10000}}});
        QCOMPARE(
            f.arr.server().requests("PUT", u"/api/v3/qualityprofile/3"_s).first().json().object(),
            expected);
        QCOMPARE(watch.lines(),
                 QStringList {u"[INFO] Scored 'Kivo: Reject Non-German' at -10000 "
                              u"on Radarr profile 'Anime'"_s});
    }

};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::ArrCustomFormatsTest)
#include "tst_arrcustomformats.moc"
