#include "core/settings/LenientJson.h"
#include "core/settings/SettingsValueTypes.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

namespace {

MovieRatingRule ratingRule(const char *id, ContentCertification certification)
{
    MovieRatingRule rule;
    rule.id = QUuid::fromString(QLatin1StringView(id));
    rule.certifications = {certification};
    rule.targetDirectory = u"/media/rated"_s;
    return rule;
}

const char *const kFirst = "11111111-1111-1111-1111-111111111111";
const char *const kSecond = "22222222-2222-2222-2222-222222222222";

// Three elements; the middle one names a certification only a newer version knows.
const QByteArray kStoredWithForeignRule =
    R"([{"id":"11111111-1111-1111-1111-111111111111","certifications":["R"],"targetDirectory":"/a"},)"
    R"({"id":"33333333-3333-3333-3333-333333333333","certifications":["TV-MA"],"targetDirectory":"/b","extra":1},)"
    R"({"id":"22222222-2222-2222-2222-222222222222","certifications":["G"],"targetDirectory":"/c"}])";

} // namespace

class TestLenientJson : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryReadableElement()
    {
        const auto rules = decodeRulesLeniently<MovieRatingRule>(kStoredWithForeignRule);
        QVERIFY(rules);
        QCOMPARE(rules->size(), 2);
        QCOMPARE(rules->at(1).certifications, QList {ContentCertification::g});
        QCOMPARE(unreadableRuleCount<MovieRatingRule>(kStoredWithForeignRule), 1);
    }

    void notAnArray_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("not JSON") << QByteArray("not json at all");
        QTest::newRow("an object") << QByteArray(R"({"id":"x"})");
        QTest::newRow("a number") << QByteArray("12");
    }
    void notAnArray()
    {
        QFETCH(QByteArray, stored);
        QVERIFY(!decodeRulesLeniently<MovieRatingRule>(stored));
        QCOMPARE(unreadableRuleCount<MovieRatingRule>(stored), 0);
        // Saving replaces such data by the current rules alone.
        const QList current {ratingRule(kFirst, ContentCertification::pg)};
        QCOMPARE(mergedRuleData(current, stored), json::encode(current));
    }

    void saveKeepsForeignElementsAfterTheCurrentRules()
    {
        const QByteArray withBareNumber =
            kStoredWithForeignRule.chopped(1) + R"(,42,"loose text"])";
        QCOMPARE(unreadableRuleCount<MovieRatingRule>(withBareNumber), 3);

        const QList current {ratingRule(kSecond, ContentCertification::pg),
                             ratingRule(kFirst, ContentCertification::r)};
        const auto merged = mergedRuleData(current, withBareNumber);
        QVERIFY(merged);
        const QJsonArray array = json::parse(*merged).raw().toArray();
        QCOMPARE(array.size(), 5);
        QCOMPARE(array.at(0)[u"id"_s].toString(), QString::fromLatin1(kSecond));
        QCOMPARE(array.at(1)[u"id"_s].toString(), QString::fromLatin1(kFirst));
        // The foreign rule comes back exactly as stored, its unknown key included.
        QCOMPARE(array.at(2)[u"certifications"_s].toArray().at(0).toString(), u"TV-MA"_s);
        QCOMPARE(array.at(2)[u"extra"_s].toInt(), 1);
        QCOMPARE(array.at(3).toInt(), 42);
        QCOMPARE(array.at(4).toString(), u"loose text"_s);
        // Readable stored rules that are no longer current are not kept.
        QCOMPARE(decodeRulesLeniently<MovieRatingRule>(*merged)->size(), 2);
    }

    void nothingStoredGivesTheCurrentRules()
    {
        const QList current {ratingRule(kFirst, ContentCertification::nr)};
        QCOMPARE(mergedRuleData(current, std::nullopt), json::encode(current));
    }

    void dictionariesKeepUnreadableMembersUnlessReplaced()
    {
        const QByteArray stored = R"({"nfo":false,"txt":"off","log":{"v":2}})";
        const auto read = readMapLeniently<bool>(stored);
        QVERIFY(read);
        QCOMPARE(read->readable, (QMap<QString, bool> {{u"nfo"_s, false}}));
        QCOMPARE(read->unreadable.size(), 2);

        const QMap<QString, bool> current {{u"nfo"_s, true}, {u"txt"_s, false}};
        const QJsonObject merged = json::parse(*mergedMapData(current, stored)).raw().toObject();
        QCOMPARE(merged.value(u"nfo"_s), QJsonValue(true));
        QCOMPARE(merged.value(u"txt"_s), QJsonValue(false));
        QCOMPARE(merged.value(u"log"_s).toObject().value(u"v"_s).toInt(), 2);
        QCOMPARE(merged.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestLenientJson)
#include "tst_lenientjson.moc"
