#include "SeriesDetails.h"
#include "renamer/parsing/MatchingPredicates.h"
#include "renamer/scoring/ReleaseGroupSignal.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

using OptionalText = std::optional<QString>;

class TestReleaseGroupSignal : public QObject
{
    Q_OBJECT

private slots:
    void kind_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<ReleaseGroupKind>("kind");
        const auto anime = ReleaseGroupKind::anime;
        const auto western = ReleaseGroupKind::general;
        const auto unlisted = ReleaseGroupKind::none;
        QTest::newRow("SubsPlease") << u"SubsPlease"_s << anime;
        QTest::newRow("capitals") << u"SUBSPLEASE"_s << anime;
        QTest::newRow("hyphen") << u"Erai-raws"_s << anime;
        QTest::newRow("underscore") << u"ERAI_RAWS"_s << anime;
        QTest::newRow("blank") << u"Erai raws"_s << anime;
        QTest::newRow("two words") << u"Anime Time"_s << anime;
        QTest::newRow("short anime group") << u"HS"_s << anime;
        QTest::newRow("NTb") << u"NTb"_s << western;
        QTest::newRow("FLUX") << u"FLUX"_s << western;
        QTest::newRow("MeGusta") << u"MeGusta"_s << western;
        QTest::newRow("AMZN") << u"AMZN"_s << western;
        QTest::newRow("dot stays") << u"YTS.MX"_s << unlisted;
        QTest::newRow("brackets stay") << u"[SubsPlease]"_s << unlisted;
        QTest::newRow("version mark") << u"Judas2"_s << unlisted;
        QTest::newRow("no substring match") << u"SubsPleaseHD"_s << unlisted;
        QTest::newRow("only a separator") << u"-"_s << unlisted;
        QTest::newRow("empty") << u""_s << unlisted;
    }

    void kind()
    {
        QFETCH(QString, group);
        QFETCH(ReleaseGroupKind, kind);
        QCOMPARE(classifyReleaseGroup(group), kind);
    }

    void signal_data()
    {
        QTest::addColumn<OptionalText>("group");
        QTest::addColumn<TMDB::TMDBTVDetails>("details");
        QTest::addColumn<qint64>("score");
        QTest::addColumn<QStringList>("lines");
        const TMDB::TMDBTVDetails anime = test::SeriesDetails().language(u"ja"_s).animation();
        const TMDB::TMDBTVDetails liveAction = test::SeriesDetails().language(u"ja"_s);
        const TMDB::TMDBTVDetails english = test::SeriesDetails().language(u"en"_s).animation();
        const TMDB::TMDBTVDetails capitalJa = test::SeriesDetails().language(u"JA"_s).animation();

        QTest::newRow("anime group, Japanese animation")
            << OptionalText(u"Erai-raws"_s) << anime << qint64(90000)
            << QStringList {u"    - BONUS: Anime release group 'Erai-raws' + Japanese Animation "
                            u"candidate. New score: 90000."_s};
        QTest::newRow("anime group, Japanese live action")
            << OptionalText(u"SubsPlease"_s) << liveAction << qint64(-10000) << QStringList();
        QTest::newRow("anime group, animation from elsewhere")
            << OptionalText(u"SubsPlease"_s) << english << qint64(-60000)
            << QStringList {u"    - PENALTY: Anime release group 'SubsPlease' but non-Japanese "
                            u"candidate. New score: -60000."_s};
        QTest::newRow("anime group, origin in capitals")
            << OptionalText(u"SubsPlease"_s) << capitalJa << qint64(-60000)
            << QStringList {u"    - PENALTY: Anime release group 'SubsPlease' but non-Japanese "
                            u"candidate. New score: -60000."_s};
        QTest::newRow("western group, other origin")
            << OptionalText(u"NTb"_s) << english << qint64(40000)
            << QStringList {u"    - BONUS: Western release group 'NTb' + non-Japanese candidate. "
                            u"New score: 40000."_s};
        QTest::newRow("western group, Japanese animation")
            << OptionalText(u"NTb"_s) << anime << qint64(-40000)
            << QStringList {u"    - PENALTY: Western release group 'NTb' but Japanese Animation "
                            u"candidate. New score: -40000."_s};
        QTest::newRow("western group, Japanese live action")
            << OptionalText(u"NTb"_s) << liveAction << qint64(-10000) << QStringList();
        QTest::newRow("unlisted group")
            << OptionalText(u"YTS.MX"_s) << english << qint64(-10000) << QStringList();
        QTest::newRow("no group") << OptionalText() << anime << qint64(-10000) << QStringList();
    }

    void signal()
    {
        QFETCH(OptionalText, group);
        QFETCH(TMDB::TMDBTVDetails, details);
        QFETCH(qint64, score);
        QFETCH(QStringList, lines);
        ScoreSheet sheet;
        sheet.score = -10000;
        applyReleaseGroupSignal(sheet, group, details);
        QCOMPARE(sheet.texts(), lines);
        QCOMPARE(sheet.score, score);
    }
};

QTEST_GUILESS_MAIN(TestReleaseGroupSignal)
#include "tst_releasegroupsignal.moc"
