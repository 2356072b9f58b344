#include "ArrGuideFixture.h"
#include "arr/guides/QualityProfileRules.h"
#include "platform/Http.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

Q_DECLARE_METATYPE(kivora::qualityprofile::Sizes)

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

using qualityprofile::Sizes;

QJsonObject definition(qint64 id, const QString &title, const QString &quality, QJsonValue min,
                       QJsonValue preferred, QJsonValue max)
{
    return QJsonObject {
        {u"id"_s, id},
        {u"title"_s, title},
        {u"weight"_s, id + 1},
        {u"quality"_s, QJsonObject {{u"id"_s, id * 10}, {u"name"_s, quality}}},
        {u"minSize"_s, min},
        {u"preferredSize"_s, preferred},
        {u"maxSize"_s, max},
    };
}

Sizes sizesOf(const QJsonValue &definition)
{
    const QJsonObject object = definition.toObject();
    return {object.value(u"minSize"_s).toDouble(), object.value(u"preferredSize"_s).toDouble(),
            object.value(u"maxSize"_s).toDouble()};
}

} // namespace

class QualitySizesTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void sizeClamp_data()
    {
        QTest::addColumn<Sizes>("given");
        QTest::addColumn<Sizes>("clamped");
        QTest::newRow("50/2000/2000") << Sizes {50, 2000, 2000} << Sizes {35, 45, 70};
        QTest::newRow("20/95/100") << Sizes {20, 95, 100} << Sizes {20, 45, 70};
        QTest::newRow("50/60/60: minimum halved") << Sizes {50, 60, 60} << Sizes {30, 45, 60};
        QTest::newRow("max 400, min 0") << Sizes {0, 30, 400} << Sizes {0, 30, 70};
        QTest::newRow("preferred below the halved minimum")
            << Sizes {30, 10, 40} << Sizes {20, 20, 40};
    }

    void sizeClamp()
    {
        QFETCH(Sizes, given);
        QFETCH(Sizes, clamped);
        QCOMPARE(qualityprofile::clampedSizes(given), clamped);
    }

    void uncappedDefinitions_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<bool>("uncapped");
        QTest::newRow("1000 / 990") << Sizes {0, 990, 1000} << true;
        QTest::newRow("1000 / 989") << Sizes {0, 989, 1000} << false;
        QTest::newRow("999 / 999") << Sizes {0, 999, 999} << false;
    }

    void uncappedDefinitions()
    {
        QFETCH(Sizes, sizes);
        QFETCH(bool, uncapped);
        QCOMPARE(qualityprofile::isUncapped(sizes), uncapped);
    }

    void guideSizesAreWrittenWithinTheBounds()
    {
        test::ArrGuideFixture f;
        f.arr.qualityDefinitions = {
            definition(1, u"HDTV-720p"_s, u"HDTV-720p"_s, 0, 995, 1000),
            definition(2, u"Bluray 1080p (mine)"_s, u"Bluray-1080p"_s, 1, 2, 3),
            definition(3, u"Remux-2160p"_s, u"Remux-2160p"_s, 5, 6, 7),
            definition(4, u"SDTV"_s, u"SDTV"_s, 2, 90, 100),
        };
        const QJsonObject untouched = f.arr.qualityDefinitions.at(3).toObject();
        const test::LogWatch watch;

        test::runTask(f.guides.applyTrashQualitySizes(f.arr.baseUrl(), f.connection, u"radarr"_s,
                                                      u"movie"_s));

        QCOMPARE(f.writes(), QStringList {u"PUT /api/v3/qualitydefinition/update"_s});
        QCOMPARE(sizesOf(f.arr.qualityDefinitions.at(0)), (Sizes {17.1, 45, 70}));
        // Matched by the quality's name when the title is the user's own.
        QCOMPARE(sizesOf(f.arr.qualityDefinitions.at(1)), (Sizes {20, 45, 70}));
        QCOMPARE(sizesOf(f.arr.qualityDefinitions.at(2)), (Sizes {0, 30, 70}));
        QCOMPARE(f.arr.qualityDefinitions.at(3).toObject(), untouched);
        QCOMPARE(f.arr.qualityDefinitions.at(0).toObject().value(u"weight"_s).toInteger(), 2);
        QCOMPARE(watch.lines(),
                 QStringList {u"[INFO] ✅ Radarr quality sizes updated (3 qualities "
                              u"from TRaSH 'movie' profile)"_s});
    }

    void guideSizeFailures_data()
    {
        QTest::addColumn<QString>("sizeProfile");
        QTest::addColumn<QByteArray>("fileBody");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("log");

        QTest::newRow("no such guide file")
            << u"anime"_s << QByteArray() << QByteArray("GET") << u"/none"_s << 200 << QByteArray()
            << QStringList()
            << u"[WARNING] ⚠️ Could not download TRaSH quality sizes for Radarr (anime)"_s;
        QTest::newRow("guide file of another shape")
            << u"movie"_s << QByteArray(R"({"qualities":{"HDTV-720p":1}})") << QByteArray("GET")
            << u"/none"_s << 200 << QByteArray() << QStringList()
            << u"[WARNING] ⚠️ Invalid TRaSH quality size format for Radarr"_s;
        QTest::newRow("definitions not json")
            << u"movie"_s << QByteArray() << QByteArray("GET") << u"/api/v3/qualitydefinition"_s
            << 200 << QByteArray("<html>") << QStringList()
            << u"[WARNING] ⚠️ Could not apply TRaSH quality sizes for Radarr: "_s;
        QTest::newRow("write refused")
            << u"movie"_s << QByteArray() << QByteArray("PUT")
            << u"/api/v3/qualitydefinition/update"_s << 500 << QByteArray("database is locked")
            << QStringList {u"PUT /api/v3/qualitydefinition/update"_s}
            << u"[WARNING] ⚠️ Could not update Radarr quality sizes (HTTP 500): database is "
               u"locked"_s;
    }

    void guideSizeFailures()
    {
        QFETCH(QString, sizeProfile);
        QFETCH(QByteArray, fileBody);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, writes);
        QFETCH(QString, log);
        test::ArrGuideFixture f;
        if (!fileBody.isEmpty())
            f.guideHost.files.insert(u"radarr/quality-size/movie.json"_s, fileBody);
        f.arr.server().on(method, path).reply(status, body);
        const test::LogWatch watch;

        test::runTask(f.guides.applyTrashQualitySizes(f.arr.baseUrl(), f.connection, u"radarr"_s,
                                                      sizeProfile));

        QCOMPARE(f.writes(), writes);
        QCOMPARE(watch.lines().size(), 1);
        QVERIFY2(watch.lines().first().startsWith(log), qPrintable(watch.lines().first()));
    }

    void uncappedDefinitionsAreCappedOnce()
    {
        test::ArrGuideFixture f(test::FakeArr::Kind::sonarr);
        f.arr.qualityDefinitions = {
            definition(1, u"HDTV-1080p"_s, u"HDTV-1080p"_s, 50, 2000, 2000),
            definition(2, u"WEBDL-1080p"_s, u"WEBDL-1080p"_s, 0, 989, 1000),
            definition(3, u"Raw-HD"_s, u"Raw-HD"_s, 0, 2000, QJsonValue::Null),
        };
        const QJsonArray before = f.arr.qualityDefinitions;
        const test::LogWatch watch;

        for (int run = 0; run < 2; ++run)
            test::runTask(
                f.guides.capUncappedQualitySizes(f.arr.baseUrl(), f.connection, u"Sonarr"_s));

        QCOMPARE(f.writes(), QStringList {u"PUT /api/v3/qualitydefinition/update"_s});
        QCOMPARE(sizesOf(f.arr.qualityDefinitions.at(0)), (Sizes {35, 45, 70}));
        QCOMPARE(f.arr.qualityDefinitions.at(1), before.at(1));
        QCOMPARE(f.arr.qualityDefinitions.at(2), before.at(2));
        QCOMPARE(watch.lines(),
                 QStringList {u"[INFO] Sonarr config sync: capped 1 uncapped quality sizes"_s});
    }

    void capFailures_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("log");
        QTest::newRow("write refused")
            << QByteArray("PUT") << u"/api/v3/qualitydefinition/update"_s << QByteArray("nope")
            << u"[WARNING] Radarr config sync: could not cap quality sizes (HTTP 500): nope"_s;
        QTest::newRow("list not json")
            << QByteArray("GET") << u"/api/v3/qualitydefinition"_s << QByteArray("{")
            << u"[WARNING] Radarr config sync: could not cap quality sizes: "_s;
    }

    void capFailures()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, log);
        test::ArrGuideFixture f;
        f.arr.qualityDefinitions = {
            definition(1, u"HDTV-1080p"_s, u"HDTV-1080p"_s, 50, 2000, 2000)};
        f.arr.server().on(method, path).reply(method == "GET" ? 200 : 500, body);
        const test::LogWatch watch;

        test::runTask(f.guides.capUncappedQualitySizes(f.arr.baseUrl(), f.connection, u"Radarr"_s));

        QCOMPARE(watch.lines().size(), 1);
        QVERIFY2(watch.lines().first().startsWith(log), qPrintable(watch.lines().first()));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::QualitySizesTest)
#include "tst_qualitysizes.moc"
