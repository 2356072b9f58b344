#include "core/settings/ConflictPreferences.h"
#include "core/settings/SettingsValueTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

namespace {

const QByteArray kRuleId = "0F3E5A52-3D8B-4E0C-9E1A-7C55A4C1D2B3";

QByteArray categoryRuleJson(const QString &categoryType, bool withIcon)
{
    QJsonObject rule {{u"id"_s, QString::fromLatin1(kRuleId)},
                      {u"categoryType"_s, categoryType},
                      {u"name"_s, u"Holidays"_s},
                      {u"isEnabled"_s, true},
                      {u"keywords"_s, QJsonArray {u"xmas"_s}},
                      {u"targetDirectory"_s, u"/media/holidays"_s}};
    if (withIcon)
        rule.insert(u"icon"_s, u"snowflake"_s);
    return QJsonDocument(rule).toJson(QJsonDocument::Compact);
}

} // namespace

class TestSettingsValueTypes : public QObject
{
    Q_OBJECT

private slots:
    void suggestedIcon_data()
    {
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QString>("icon");
        QTest::newRow("xmas in capitals") << QStringList {u"XMAS"_s} << u"snowflake"_s;
        QTest::newRow("santa, not a preset keyword") << QStringList {u"Santa"_s} << u"snowflake"_s;
        QTest::newRow("leading space is not trimmed")
            << QStringList {u" horror"_s} << u"folder.badge.gearshape"_s;
        QTest::newRow("two words in one keyword")
            << QStringList {u"christmas horror"_s} << u"folder.badge.gearshape"_s;
        QTest::newRow("group order wins over keyword order")
            << QStringList {u"zombie"_s, u"christmas"_s} << u"snowflake"_s;
        QTest::newRow("later group") << QStringList {u"Martial Arts"_s} << u"flame.fill"_s;
        QTest::newRow("no keywords") << QStringList {} << u"folder.badge.gearshape"_s;
    }
    void suggestedIcon()
    {
        QFETCH(QStringList, keywords);
        QFETCH(QString, icon);
        QCOMPARE(MovieCategoryRule::suggestedIcon(keywords), icon);
    }

    void christmasPresetHoldsEveryKeywordVersion()
    {
        const MovieCategoryRule preset = MovieCategoryRule::christmasPreset();
        QCOMPARE(preset.categoryType, MovieCategoryType::christmas);
        QCOMPARE(preset.icon, u"snowflake"_s);
        QVERIFY(!preset.isEnabled);
        QCOMPARE(preset.keywords.size(), 19);
        QCOMPARE(preset.keywords.first(), u"christmas"_s);
        QCOMPARE(preset.keywords.mid(16),
                 (QStringList {u"st. nick"_s, u"saint nick"_s, u"kris kringle"_s}));
        QVERIFY(MovieCategoryRule::christmasPreset().id != preset.id);
    }

    void strictDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("category type as stored") << categoryRuleJson(u"Christmas"_s, true) << true;
        QTest::newRow("category type in lower case")
            << categoryRuleJson(u"christmas"_s, true) << false;
        QTest::newRow("category rule without icon")
            << categoryRuleJson(u"Custom"_s, false) << false;
    }
    void strictDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        bool decoded = true;
        try {
            json::decode<MovieCategoryRule>(json);
        } catch (const json::DecodingError &) {
            decoded = false;
        }
        QCOMPARE(decoded, decodes);
    }

    void certificationsUseTheirHyphenatedRawValues()
    {
        const auto rule = json::decode<MovieRatingRule>(
            R"({"id":")" + kRuleId
            + R"(","certifications":["PG-13","NC-17"],"targetDirectory":"/x"})");
        QCOMPARE(
            rule.certifications,
            (QList<ContentCertification> {ContentCertification::pg13, ContentCertification::nc17}));
        QVERIFY_THROWS_EXCEPTION(
            json::DecodingError,
            json::decode<MovieRatingRule>(
                R"({"id":")" + kRuleId + R"(","certifications":["PG13"],"targetDirectory":"/x"})"));
        QCOMPARE(MovieRatingRule {}.certifications,
                 QList<ContentCertification> {ContentCertification::g});
    }

    void ruleWithoutBookmarkRoundTripsWithoutTheKey()
    {
        GenreSortRule rule;
        rule.genres = {u"Horror"_s};
        rule.targetDirectory = u"/media/horror"_s;
        const QByteArray stored = json::encode(rule);
        QVERIFY(!stored.contains("bookmarkData"));
        QCOMPARE(json::decode<GenreSortRule>(stored), rule);

        rule.bookmarkData = QByteArray("\x01\x02", 2);
        QVERIFY(json::encode(rule).contains(R"("bookmarkData":"AQI=")"));
        QCOMPARE(json::decode<GenreSortRule>(json::encode(rule)), rule);
    }

    void rematchRecordOptionalParts()
    {
        const auto record = json::decode<UserRematchRecord>(
            R"({"triggerTitle":"dune","overrideMatch":{"tmdbId":438631,"title":"Dune"}})");
        QVERIFY(!record.originalMatch);
        QVERIFY(!record.overrideMatch.year);
        QCOMPARE(record.overrideMatch.tmdbId, 438631);
        QVERIFY(!record.overrideMatch.kind);
        QVERIFY_THROWS_EXCEPTION(json::DecodingError,
                                 json::decode<UserRematchRecord>(R"({"triggerTitle":"dune"})"));
    }

    void rematchRecordKeepsTheKindOfItsMatch()
    {
        UserRematchRecord record {u"dune"_s, std::nullopt, {1399, u"Dune"_s, {}, TMDBMediaKind::series}};
        const QByteArray stored = json::encode(record);
        QVERIFY(stored.contains(R"("kind":"series")"));
        QCOMPARE(json::decode<UserRematchRecord>(stored), record);
    }

    void conflictPreferencesReadFieldByField()
    {
        const auto onlyStrategy =
            json::decode<ConflictPreferences>(R"({"defaultStrategy":"Keep best quality version"})");
        ConflictPreferences expected;
        expected.defaultStrategy = ConflictResolutionStrategy::preferHighestQuality;
        QCOMPARE(onlyStrategy, expected);

        const auto mistyped = json::decode<ConflictPreferences>(
            R"({"defaultStrategy":7,"warnBeforeRenaming":"no","showConflictsInPreview":false})");
        expected = {};
        expected.showConflictsInPreview = false;
        QCOMPARE(mistyped, expected);

        QVERIFY_THROWS_EXCEPTION(json::DecodingError, json::decode<ConflictPreferences>("[1]"));
    }

    void unknownConflictStrategyIsWrittenBack()
    {
        const auto preferences =
            json::decode<ConflictPreferences>(R"({"defaultStrategy":"Keep the shiny one"})");
        QCOMPARE(preferences.defaultStrategy, ConflictResolutionStrategy::autoNumber);
        QCOMPARE(preferences.unreadStrategy, u"Keep the shiny one"_s);
        const QJsonObject written = json::parse(json::encode(preferences)).raw().toObject();
        QCOMPARE(written.value(u"defaultStrategy"_s).toString(), u"Keep the shiny one"_s);
        QCOMPARE(written.keys().size(), 5);
    }
};

QTEST_GUILESS_MAIN(TestSettingsValueTypes)
#include "tst_settingsvaluetypes.moc"
