#include "arr/AnimeReleaseProfiles.h"
#include "arr/ReleaseTitleClassifiers.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

using namespace animeprofiles;
using Preferred = AnimeReleaseProfileSpec::Preferred;

namespace {

QStringList names(const QList<AnimeReleaseProfileSpec> &specs)
{
    QStringList result;
    for (const AnimeReleaseProfileSpec &spec : specs)
        result.append(spec.name);
    return result;
}

const QList<Preferred> dubbedTail {
    {u"dub"_s, 80},         {u"dual.audio"_s, 60}, {u"multi.audio"_s, 60},
    {u"multi-audio"_s, 60}, {u"multiaudio"_s, 60},
};

const QList<Preferred> subbedCommon {
    {u"multisub"_s, 80}, {u"erai-raws"_s, 60}, {u"SubsPlease"_s, 60}, {u"subbed"_s, 40}};

} // namespace

class AnimeReleaseProfilesTest : public QObject
{
    Q_OBJECT

private slots:
    void mergedTags_data()
    {
        QTest::addColumn<QList<qint64>>("tags");
        QTest::addColumn<std::optional<qint64>>("wanted");
        QTest::addColumn<QSet<qint64>>("preferenceTags");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("other preference and a repeat dropped")
            << QList<qint64> {4, 7, 4} << std::optional<qint64>(9) << QSet<qint64> {7, 9}
            << QList<qint64> {4, 9};
        QTest::newRow("wanted kept in its place")
            << QList<qint64> {3, 5, 3, 9} << std::optional<qint64>(9) << QSet<qint64> {5, 9}
            << QList<qint64> {3, 9};
        QTest::newRow("already right") << QList<qint64> {9, 3} << std::optional<qint64>(9)
                                       << QSet<qint64> {9} << QList<qint64> {9, 3};
        QTest::newRow("no wanted tag drops every preference tag")
            << QList<qint64> {5, 3, 5} << std::optional<qint64>() << QSet<qint64> {5}
            << QList<qint64> {3};
        QTest::newRow("no tags") << QList<qint64>() << std::optional<qint64>(9) << QSet<qint64> {9}
                                 << QList<qint64> {9};
    }

    void mergedTags()
    {
        QFETCH(QList<qint64>, tags);
        QFETCH(std::optional<qint64>, wanted);
        QFETCH(QSet<qint64>, preferenceTags);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(mergedPreferenceTags(tags, wanted, preferenceTags), expected);
    }

    void label_data()
    {
        QTest::addColumn<std::optional<QString>>("preference");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dubbed") << std::optional(u"dubbed"_s) << u"dubbed"_s;
        QTest::newRow("Dubbed in capitals") << std::optional(u"DUBBED"_s) << u"dubbed"_s;
        QTest::newRow("subbed") << std::optional(u"subbed"_s) << u"subbed"_s;
        QTest::newRow("absent") << std::optional<QString>() << u"subbed"_s;
        QTest::newRow("empty") << std::optional(QString()) << u"subbed"_s;
        QTest::newRow("anything else") << std::optional(u"raw"_s) << u"subbed"_s;
    }

    void label()
    {
        QFETCH(std::optional<QString>, preference);
        QFETCH(QString, expected);
        QCOMPARE(preferenceLabel(preference), expected);
    }

    void profilesOfPreference_data()
    {
        QTest::addColumn<std::optional<QString>>("preference");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("dubbed") << std::optional(u"dubbed"_s)
                                << QStringList {dubbedProfileName, unwantedFormatsName};
        QTest::newRow("subbed") << std::optional(u"subbed"_s)
                                << QStringList {subbedProfileName, unwantedFormatsName};
        QTest::newRow("Dubbed with a capital is no preference")
            << std::optional(u"Dubbed"_s) << QStringList {unwantedFormatsName};
        QTest::newRow("absent") << std::optional<QString>() << QStringList {unwantedFormatsName};
    }

    void profilesOfPreference()
    {
        QFETCH(std::optional<QString>, preference);
        QFETCH(QStringList, expected);
        QCOMPARE(names(animeReleaseProfiles(preference, u"en"_s)), expected);
    }

    void dubbedPreferred_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<Preferred>>("expected");
        QTest::newRow("English alone")
            << u"en"_s << QList<Preferred> {{u"dub"_s, 100},         {u"golumpa"_s, 100},
                                            {u"bdub"_s, 100},        {u"KaiDubs"_s, 100},
                                            {u"dual audio"_s, 80},   {u"dual-audio"_s, 80},
                                            {u"dual.audio"_s, 80},   {u"cr-dub"_s, 80},
                                            {u"English Dub"_s, 100}, {u"funidub"_s, 60},
                                            {u"multi.audio"_s, 60},  {u"multi-audio"_s, 60},
                                            {u"multiaudio"_s, 60}};
        QTest::newRow("a row of the table") << u"ru"_s
                                            << QList<Preferred> {{u"Russian"_s, 100},
                                                                 {u"russian dub"_s, 80},
                                                                 {u"dual audio"_s, 60},
                                                                 {u"multi-audio"_s, 60},
                                                                 {u"multi.audio"_s, 60}}
                + dubbedTail;
        QTest::newRow("language without a row keeps the caller's case")
            << u"KO"_s
            << QList<Preferred> {{u"KO dub"_s, 100}, {u"dual audio"_s, 80}, {u"dual-audio"_s, 80}}
                + dubbedTail;
    }

    void dubbedPreferred()
    {
        QFETCH(QString, language);
        QFETCH(QList<Preferred>, expected);
        QCOMPARE(dubbedAnimeProfile(language).preferred, expected);
    }

    // The terms come from the release-title classifier, so Sonarr and our own checks agree.
    void dubbedTermsComeFromTheClassifier()
    {
        const AnimeReleaseProfileSpec spec = dubbedAnimeProfile(u"KO"_s);
        QCOMPARE(spec.required, DubReleaseTitle::releaseProfileTerms(u"ko"_s));
        QVERIFY(spec.required.contains(u"korean dub"_s));
        QCOMPARE(spec.ignored.size(), 10);
        QCOMPARE(spec.ignored.first(), u"Mp4"_s);
        QCOMPARE(spec.ignored.at(8), u"[MultiSub]"_s);
        QCOMPARE(spec.ignored.last(), u"/"_s + DubReleaseTitle::dubPattern(u"ko"_s) + u"/i"_s);
    }

    void subbed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<Preferred>>("expected");
        QTest::newRow("English") << u"en"_s << subbedCommon;
        QTest::newRow("language without a row") << u"ja"_s << subbedCommon;
        QTest::newRow("French") << u"FR"_s
                                << QList<Preferred> {{u"VOSTFR"_s, 100},
                                                     {u"french sub"_s, 80},
                                                     {u"sous-titres"_s, 60}}
                + subbedCommon;
    }

    void subbed()
    {
        QFETCH(QString, language);
        QFETCH(QList<Preferred>, expected);
        const AnimeReleaseProfileSpec spec = subbedAnimeProfile(language);
        QCOMPARE(spec.preferred, expected);
        QVERIFY(spec.required.isEmpty());
        QCOMPARE(spec.ignored, QStringList {u"Mp4"_s} + animeDubTerms(language));
    }

    void termList_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("list") << QJsonValue(QJsonArray {u"b"_s, u"a"_s, u"b"_s})
                              << QStringList {u"b"_s, u"a"_s, u"b"_s};
        QTest::newRow("comma text")
            << QJsonValue(u"a, b,,c"_s) << QStringList {u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("comma text with tabs")
            << QJsonValue(u"\tx y\t,z "_s) << QStringList {u"x y"_s, u"z"_s};
        QTest::newRow("list holding a number")
            << QJsonValue(QJsonArray {u"a"_s, 1}) << QStringList();
        QTest::newRow("number") << QJsonValue(3) << QStringList();
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QStringList();
    }

    void termList()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QStringList, expected);
        QCOMPARE(releaseProfileTermList(value), expected);
    }

    void isCurrent_data()
    {
        QTest::addColumn<QJsonObject>("profile");
        QTest::addColumn<bool>("expected");
        const QJsonObject right {
            {u"name"_s, subbedProfileName},
            {u"required"_s, QJsonArray {u"r1"_s, u"r2"_s}},
            {u"ignored"_s, QJsonArray {u"i2"_s, u"i1"_s, u"i2"_s}},
            {u"preferred"_s, QJsonArray {QJsonObject {{u"key"_s, u"x"_s}, {u"value"_s, 5}}}},
            {u"tags"_s, QJsonArray {3}}};
        QTest::newRow("other order, repeats and preferred terms") << right << true;
        QJsonObject commaText = right;
        commaText.insert(u"required"_s, u"r2, r1"_s);
        QTest::newRow("required as comma text") << commaText << true;
        QJsonObject untagged = right;
        untagged.insert(u"tags"_s, QJsonArray());
        QTest::newRow("empty tags") << untagged << false;
        untagged.remove(u"tags"_s);
        QTest::newRow("no tags") << untagged << false;
        QJsonObject extra = right;
        extra.insert(u"ignored"_s, QJsonArray {u"i1"_s, u"i2"_s, u"i3"_s});
        QTest::newRow("a term too many") << extra << false;
        QJsonObject otherCase = right;
        otherCase.insert(u"required"_s, QJsonArray {u"R1"_s, u"r2"_s});
        QTest::newRow("a term in another case") << otherCase << false;
    }

    void isCurrent()
    {
        QFETCH(QJsonObject, profile);
        QFETCH(bool, expected);
        QCOMPARE(releaseProfileIsCurrent(profile, {u"r1"_s, u"r2"_s}, {u"i1"_s, u"i2"_s}),
                 expected);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::AnimeReleaseProfilesTest)
#include "tst_animereleaseprofiles.moc"
