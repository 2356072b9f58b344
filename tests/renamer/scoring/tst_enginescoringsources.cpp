#include "renamer/episodes/EngineOnFakeTMDB.h"
#include "renamer/scoring/EngineScoringSources.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

class TestEngineScoringSources : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;

private slots:
    void initTestCase() { settingsFixture.start(); }

    // Details come in English with the TVDB id the cross-check needs; a single-season series
    // needs no season check and asks nothing more; a file that is not there has no languages.
    void askTheEngine()
    {
        test::EngineOnFakeTMDB fake(*settingsFixture.store);
        const QJsonObject details {
            {u"id"_s, 1399},
            {u"name"_s, u"Alpha"_s},
            {u"original_language"_s, u"ja"_s},
            {u"seasons"_s, QJsonArray {QJsonObject {{u"season_number"_s, 1}}}},
            {u"external_ids"_s, QJsonObject {{u"tvdb_id"_s, 321}}},
        };
        fake.tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399"_s).reply(200, details);
        EngineScoringSources sources(fake.engine, {});

        const TMDB::TMDBTVDetails got = test::runTask(sources.tvDetails(1399));
        QCOMPARE(got.externalIds.value_or(TMDB::TMDBTVDetails::TVExternalIds {}).tvdbId,
                 std::optional<qint64>(321));
        QCOMPARE(fake.tmdbServer.requests().first().query.queryItemValue(u"language"_s),
                 u"en-US"_s);
        QCOMPARE(test::runTask(sources.needsSeasonResolution(1399, got, 500)), false);
        QCOMPARE(fake.askedPaths(), QStringList {u"1399"_s});

        const test::TempFolder folder;
        QCOMPARE(test::runTask(sources.audioTrackLanguages(
                     QUrl::fromLocalFile(folder.path() + u"/missing.mkv"_s), u"Alpha"_s, {})),
                 std::optional<AudioTrackLanguages>());
    }
};

QTEST_GUILESS_MAIN(TestEngineScoringSources)
#include "tst_enginescoringsources.moc"
