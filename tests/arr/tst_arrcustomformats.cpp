#include "ArrGuideFixture.h"
#include "arr/guides/CustomFormatRules.h"
#include "arr/guides/QualityProfileRules.h"
#include "platform/Http.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QRegularExpression>
#include <QTest>

#include <limits>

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

    void blockExpressionsMatchWhatTheyBlock_data()
    {
        QTest::addColumn<int>("format"); // 0 hash, 1 audio description, 2 executable
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("matches");
        QTest::newRow("hex hash") << 0 << u"0123456789ABCDEF0123456789abcdef"_s << true;
        QTest::newRow("long run of letters") << 0 << u"aVeryLongReleaseNameWithoutDots"_s << true;
        QTest::newRow("ordinary name") << 0 << u"Heat.1995.1080p.BluRay.x264-GRP"_s << false;
        QTest::newRow("audio description") << 1 << u"Heat.1995.Audio.Description.1080p"_s << true;
        QTest::newRow("DVS tag") << 1 << u"Heat 1995 DVS 1080p"_s << true;
        QTest::newRow("DVS inside a word") << 1 << u"Heat.1995.ADVSM.1080p"_s << false;
        QTest::newRow("executable") << 2 << u"Heat.1995.1080p.WEB-DL.exe"_s << true;
        QTest::newRow("exe not at the end") << 2 << u"Heat.1995.exe.1080p"_s << false;
    }

    void blockExpressionsMatchWhatTheyBlock()
    {
        QFETCH(int, format);
        QFETCH(QString, title);
        QFETCH(bool, matches);
        const customformat::BlockFormat *formats[] = {&customformat::hashNameBlockFormat(),
                                                      &customformat::audioDescriptionBlockFormat(),
                                                      &customformat::executableBlockFormat()};
        bool matched = false;
        for (const QJsonValue &condition : formats[format]->specifications) {
            const QString expression = condition.toObject()
                                           .value(u"fields"_s)
                                           .toArray()
                                           .first()
                                           .toObject()
                                           .value(u"value"_s)
                                           .toString();
            const QRegularExpression pattern(expression);
            QVERIFY2(pattern.isValid(), qPrintable(expression));
            matched = matched || pattern.match(title).hasMatch();
        }
        QCOMPARE(matched, matches);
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
        QJsonArray huge;
        for (int i = 0; i < 1200; ++i)
            huge.append(formatItem(i, qint64(8'000'000'000'000'000)));
        QTest::newRow("scores past any sum") << profile(1, huge) << std::numeric_limits<int>::min();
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

    void languageCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("en") << u"en"_s << std::optional<qint64>(1);
        QTest::newRow("upper case EN") << u"EN"_s << std::optional<qint64>(1);
        QTest::newRow("pt-BR") << u"pt-BR"_s << std::optional<qint64>(33);
        QTest::newRow("pt_BR") << u"pt_BR"_s << std::optional<qint64>();
        QTest::newRow("xx") << u"xx"_s << std::optional<qint64>();
        QTest::newRow("empty") << QString() << std::optional<qint64>();
    }

    void languageCodes()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<qint64>, id);
        QCOMPARE(customformat::languageID(code), id);
    }

    void germanRejectFormatReplacesAStaleOneAndIsScored()
    {
        test::ArrGuideFixture f;
        const QJsonObject keep {{u"id"_s, 2}, {u"name"_s, u"kivo: reject non-french"_s}};
        const QJsonObject nameless {{u"name"_s, u"Kivo: Reject Non-Dutch"_s}};
        f.arr.customFormats = {
            keep,
            customformat::languageRejectFormat(u"Kivo: Reject Non-English"_s, 1),
            nameless,
        };
        QJsonObject stale = f.arr.customFormats.at(1).toObject();
        stale.insert(u"id"_s, 7);
        f.arr.customFormats.replace(1, stale);
        f.arr.qualityProfiles = {profile(1, {formatItem(2, 100)})};
        const test::LogWatch watch;

        test::runTask(f.guides.ensureLanguageFormat(f.arr.baseUrl(), f.connection, u"DE"_s));

        QCOMPARE(f.writes(),
                 (QStringList {u"DELETE /api/v3/customformat/7"_s, u"POST /api/v3/customformat"_s,
                               u"PUT /api/v3/qualityprofile/1"_s}));
        const QJsonObject created =
            f.arr.server().requests("POST", u"/api/v3/customformat"_s).first().json().object();
        const QJsonObject expected {
            {u"name"_s, u"Kivo: Reject Non-German"_s},
            {u"includeCustomFormatWhenRenaming"_s, false},
            {u"specifications"_s,
             QJsonArray {QJsonObject {
                 {u"name"_s, u"Not German"_s},
                 {u"implementation"_s, u"LanguageSpecification"_s},
                 {u"negate"_s, true},
                 {u"required"_s, true},
                 {u"fields"_s,
                  QJsonArray {QJsonObject {{u"name"_s, u"value"_s}, {u"value"_s, 4}}}}}}},
        };
        QCOMPARE(created, expected);
        QCOMPARE(scoreIn(f.arr, 1, u"Kivo: Reject Non-German"_s), -10000);
        QCOMPARE(f.arr.qualityProfiles.first().toObject().value(u"language"_s),
                 profile(1, {}).value(u"language"_s));
        QCOMPARE(
            watch.lines(),
            (QStringList {u"[INFO] Removed stale language format 'Kivo: Reject Non-English' "
                          u"from Radarr"_s,
                          u"[INFO] Created 'Kivo: Reject Non-German' custom format on Radarr"_s,
                          u"[INFO] Scored 'Kivo: Reject Non-German' at -10000 on Radarr "
                          u"profile 'HD-1080p'"_s}));
    }

    void heldRejectFormatIsRewrittenOnlyForItsLanguage_data()
    {
        QTest::addColumn<QJsonObject>("held");
        QTest::addColumn<QStringList>("writes");
        const QString name = u"Kivo: Reject Non-English"_s;
        QJsonObject right = customformat::languageRejectFormat(name, 1);
        right.insert(u"id"_s, 4);
        QJsonObject loose = right;
        QJsonObject condition = loose.value(u"specifications"_s).toArray().first().toObject();
        condition.insert(u"negate"_s, false);
        loose.insert(u"specifications"_s, QJsonArray {condition});
        QJsonObject wrong = customformat::languageRejectFormat(name, 2);
        wrong.insert(u"id"_s, 4);
        const QStringList scored {u"PUT /api/v3/qualityprofile/1"_s};
        QTest::newRow("right id") << right << scored;
        QTest::newRow("right id, not negated: the user's choice") << loose << scored;
        QTest::newRow("other id") << wrong
                                  << QStringList {u"PUT /api/v3/customformat/4"_s} + scored;
        QTest::newRow("no conditions") << QJsonObject {{u"id"_s, 4}, {u"name"_s, name}}
                                       << QStringList {u"PUT /api/v3/customformat/4"_s} + scored;
    }

    void heldRejectFormatIsRewrittenOnlyForItsLanguage()
    {
        QFETCH(QJsonObject, held);
        QFETCH(QStringList, writes);
        test::ArrGuideFixture f;
        f.arr.customFormats = {held};
        f.arr.qualityProfiles = {profile(1, {})};

        test::runTask(f.guides.ensureLanguageFormat(f.arr.baseUrl(), f.connection, u"en"_s));

        QCOMPARE(f.writes(), writes);
        if (writes.size() > 1) {
            QJsonObject expected =
                customformat::languageRejectFormat(u"Kivo: Reject Non-English"_s, 1);
            expected.insert(u"id"_s, 4);
            QCOMPARE(f.arr.customFormats.first().toObject(), expected);
        }
    }

    void languageFormatFailures_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QJsonArray>("held");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<test::FakeAnswer>("answer");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("log");

        QTest::newRow("unsupported code: nothing asked")
            << u"pt_BR"_s << QJsonArray() << QByteArray("GET") << u"/none"_s << test::FakeAnswer()
            << QStringList() << QStringList();
        QTest::newRow("list refused: silent")
            << u"en"_s << QJsonArray() << QByteArray("GET") << u"/api/v3/customformat"_s
            << test::FakeAnswer(401) << QStringList() << QStringList();
        QTest::newRow("list not json: created")
            << u"en"_s << QJsonArray() << QByteArray("GET") << u"/api/v3/customformat"_s
            << test::FakeAnswer(200, "<html>") << QStringList {u"POST /api/v3/customformat"_s}
            << QStringList {u"[INFO] Created 'Kivo: Reject Non-English' custom format on Radarr"_s};
        QTest::newRow("create refused: not scored")
            << u"en"_s << QJsonArray() << QByteArray("POST") << u"/api/v3/customformat"_s
            << test::FakeAnswer(400) << QStringList {u"POST /api/v3/customformat"_s}
            << QStringList {u"[WARNING] Could not create 'Kivo: Reject Non-English' on Radarr "
                            u"(HTTP 400)"_s};
        test::FakeAnswer cut(200, "{", {{"Content-Length", "90"}});
        cut.dropConnection = true;
        QTest::newRow("stale delete cut off: nothing further")
            << u"en"_s
            << QJsonArray {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Kivo: Reject Non-French"_s}},
                           QJsonObject {{u"id"_s, 2}, {u"name"_s, u"Kivo: Reject Non-Dutch"_s}}}
            << QByteArray("DELETE") << u"/api/v3/customformat/1"_s << cut
            << QStringList {u"DELETE /api/v3/customformat/1"_s}
            << QStringList {u"[WARNING] Could not ensure language format on Radarr: "_s};
        QTest::newRow("stale delete refused: goes on")
            << u"en"_s
            << QJsonArray {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Kivo: Reject Non-French"_s}}}
            << QByteArray("DELETE") << u"/api/v3/customformat/1"_s << test::FakeAnswer(404)
            << QStringList {u"DELETE /api/v3/customformat/1"_s, u"POST /api/v3/customformat"_s}
            << QStringList {u"[INFO] Created 'Kivo: Reject Non-English' custom format on Radarr"_s};
    }

    void languageFormatFailures()
    {
        QFETCH(QString, code);
        QFETCH(QJsonArray, held);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(test::FakeAnswer, answer);
        QFETCH(QStringList, writes);
        QFETCH(QStringList, log);
        test::ArrGuideFixture f;
        f.arr.customFormats = held;
        f.arr.server().on(method, path).reply(answer);
        const test::LogWatch watch;

        test::runTask(f.guides.ensureLanguageFormat(f.arr.baseUrl(), f.connection, code));

        QCOMPARE(f.writes(), writes);
        QCOMPARE(watch.lines().size(), log.size());
        for (qsizetype i = 0; i < log.size(); ++i)
            QVERIFY2(watch.lines().at(i).startsWith(log.at(i)), qPrintable(watch.lines().at(i)));
        if (code == u"pt_BR"_s)
            QVERIFY(f.arr.server().requests().isEmpty());
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::ArrCustomFormatsTest)
#include "tst_arrcustomformats.moc"
