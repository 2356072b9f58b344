#include "core/models/TMDBCoding.h"
#include "core/models/TMDBReferenceModels.h"

#include <QTest>

using namespace kivora;
using namespace kivora::TMDB;
using namespace Qt::Literals::StringLiterals;

class TestTMDBReferenceModels : public QObject
{
    Q_OBJECT

private slots:
    void imagesLogosDefaultToEmpty_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("missing") << QByteArray(R"({"id":603})");
        QTest::newRow("null") << QByteArray(R"({"logos":null})");
    }

    void imagesLogosDefaultToEmpty()
    {
        QFETCH(QByteArray, body);
        QVERIFY(decodeAnswer<ImagesResponse>(body).logos.isEmpty());
    }

    void imagesReadLogoFields()
    {
        const ImagesResponse images = decodeAnswer<ImagesResponse>(
            R"({"logos":[{"file_path":"/a.png","iso_639_1":"en","vote_average":5.3},)"
            R"({"file_path":"/b.svg","iso_639_1":null}]})");
        QCOMPARE(images.logos.size(), 2);
        QCOMPARE(images.logos.at(0).filePath, u"/a.png"_s);
        QCOMPARE(images.logos.at(0).iso6391, u"en"_s);
        QCOMPARE(images.logos.at(0).voteAverage, 5.3);
        QCOMPARE(images.logos.at(1).iso6391, std::nullopt);
    }

    // One bad row loses the whole answer; nothing is coerced between JSON types.
    void badRowFailsWholeAnswer_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("logo without file path")
            << u"images"_s
            << QByteArray(R"({"logos":[{"file_path":"/a.png"},{"iso_639_1":"en"}]})");
        QTest::newRow("fractional certification order")
            << u"certifications"_s
            << QByteArray(R"({"certifications":{"US":[{"certification":"R","order":1.5}]}})");
        QTest::newRow("provider id as text")
            << u"providers"_s
            << QByteArray(R"({"results":[{"provider_id":"8","provider_name":"N"}]})");
        QTest::newRow("optional present with wrong type")
            << u"providers"_s
            << QByteArray(
                   R"({"results":[{"provider_id":8,"provider_name":"N","display_priority":"1"}]})");
        QTest::newRow("provider list without results") << u"providers"_s << QByteArray("{}");
        QTest::newRow("language without english name")
            << u"language"_s << QByteArray(R"({"iso_639_1":"ja","name":"日本語"})");
    }

    void badRowFailsWholeAnswer()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, body);
        const auto decode = [&] {
            if (type == u"images")
                (void)decodeAnswer<ImagesResponse>(body);
            else if (type == u"certifications")
                (void)decodeAnswer<TMDBCertificationList>(body);
            else if (type == u"providers")
                (void)decodeAnswer<TMDBWatchProviderList>(body);
            else
                (void)decodeAnswer<TMDBLanguage>(body);
        };
        QVERIFY_THROWS_EXCEPTION(json::DecodingError, decode());
    }

    void contentRatingsKeepMissingApartFromEmpty()
    {
        QCOMPARE(decodeAnswer<TMDBContentRatings>("{}").results, std::nullopt);
        QCOMPARE(decodeAnswer<TMDBContentRatings>(R"({"results":null})").results, std::nullopt);
        const TMDBContentRatings empty = decodeAnswer<TMDBContentRatings>(R"({"results":[]})");
        QVERIFY(empty.results && empty.results->isEmpty());
        const TMDBContentRatings one = decodeAnswer<TMDBContentRatings>(
            R"({"results":[{"iso_3166_1":"US","rating":"TV-MA"}]})");
        QCOMPARE(one.results->at(0).iso31661, u"US"_s);
        QCOMPARE(one.results->at(0).rating, u"TV-MA"_s);
    }

    void snakeAndCamelKeysBothRead_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("snake_case")
            << QByteArray(R"({"iso_639_1":"ja","english_name":"Japanese"})");
        QTest::newRow("camelCase") << QByteArray(R"({"iso6391":"ja","englishName":"Japanese"})");
    }

    void snakeAndCamelKeysBothRead()
    {
        QFETCH(QByteArray, body);
        QCOMPARE(decodeAnswer<TMDBLanguage>(body),
                 (TMDBLanguage {u"ja"_s, u"Japanese"_s, std::nullopt}));
    }

    // Country codes are data, not field names: they are kept exactly as sent.
    void certificationCountriesKeptAsSent()
    {
        const TMDBCertificationList list = decodeAnswer<TMDBCertificationList>(
            R"({"certifications":{"US":[{"certification":"PG","meaning":"m","order":2}],)"
            R"("pt_BR":[]}})");
        QCOMPARE(list.certifications.keys(), (QStringList {u"US"_s, u"pt_BR"_s}));
        QCOMPARE(list.certifications.value(u"US"_s).at(0),
                 (TMDBCertification {u"PG"_s, u"m"_s, 2}));
    }

    void watchProviderReadsBothPriorities()
    {
        const TMDBWatchProviderList list = decodeAnswer<TMDBWatchProviderList>(
            R"({"results":[{"provider_id":8,"provider_name":"Netflix","logo_path":"/n.png",)"
            R"("display_priority":3,"display_priorities":{"US":1,"DE":7}}]})");
        const TMDBWatchProvider expected {8, u"Netflix"_s, u"/n.png"_s, 3,
                                          QMap<QString, qint64> {{u"DE"_s, 7}, {u"US"_s, 1}}};
        QCOMPARE(list.results, QList<TMDBWatchProvider> {expected});
        // Same identity, different priorities: unequal values with (almost surely) other hashes.
        TMDBWatchProvider other = expected;
        other.displayPriorities->insert(u"US"_s, 2);
        QVERIFY(other != expected);
        QVERIFY(qHash(other) != qHash(expected));
    }

    void encodingLeavesAbsentFieldsOut()
    {
        const TMDBCompany company {42, u"Studio"_s, std::nullopt, u"US"_s};
        const QByteArray encoded = encodeForCache(company);
        QVERIFY(!encoded.contains("logoPath"));
        QCOMPARE(decodeCached<TMDBCompany>(encoded), company);
    }
};

QTEST_GUILESS_MAIN(TestTMDBReferenceModels)
#include "tst_tmdbreferencemodels.moc"
