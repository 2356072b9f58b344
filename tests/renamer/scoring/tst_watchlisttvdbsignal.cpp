#include "SeriesDetails.h"
#include "renamer/scoring/WatchlistTvdbSignal.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

using OptionalId = std::optional<qint64>;

class TestWatchlistTvdbSignal : public QObject
{
    Q_OBJECT

private slots:
    void signal_data()
    {
        QTest::addColumn<OptionalId>("watchlistId");
        QTest::addColumn<TMDB::TMDBTVDetails>("details");
        QTest::addColumn<qint64>("score");
        QTest::addColumn<QStringList>("lines");
        const TMDB::TMDBTVDetails same = test::SeriesDetails().tvdbId(321);
        TMDB::TMDBTVDetails idsWithoutTvdb;
        idsWithoutTvdb.externalIds = TMDB::TMDBTVDetails::TVExternalIds {};
        QTest::newRow("same id")
            << OptionalId(321) << same << qint64(690000)
            << QStringList {u"    - BONUS: TVDB ID match! Candidate TVDb 321 == Watchlist TVDb "
                            u"321. New score: 690000."_s};
        QTest::newRow("other id")
            << OptionalId(321) << TMDB::TMDBTVDetails(test::SeriesDetails().tvdbId(654))
            << qint64(-410000)
            << QStringList {u"    - PENALTY: TVDB ID mismatch. Candidate TVDb 654 != Watchlist "
                            u"TVDb 321. New score: -410000."_s};
        QTest::newRow("candidate id 0 is compared")
            << OptionalId(321) << TMDB::TMDBTVDetails(test::SeriesDetails().tvdbId(0))
            << qint64(-410000)
            << QStringList {u"    - PENALTY: TVDB ID mismatch. Candidate TVDb 0 != Watchlist "
                            u"TVDb 321. New score: -410000."_s};
        QTest::newRow("no requested id") << OptionalId() << same << qint64(-10000) << QStringList();
        QTest::newRow("requested id 0") << OptionalId(0) << same << qint64(-10000) << QStringList();
        QTest::newRow("negative requested id")
            << OptionalId(-321) << same << qint64(-10000) << QStringList();
        QTest::newRow("no external ids")
            << OptionalId(321) << TMDB::TMDBTVDetails() << qint64(-10000) << QStringList();
        QTest::newRow("external ids without TVDB")
            << OptionalId(321) << idsWithoutTvdb << qint64(-10000) << QStringList();
    }

    void signal()
    {
        QFETCH(OptionalId, watchlistId);
        QFETCH(TMDB::TMDBTVDetails, details);
        QFETCH(qint64, score);
        QFETCH(QStringList, lines);
        ScoreSheet sheet;
        sheet.score = -10000;
        applyWatchlistTvdbSignal(sheet, watchlistId, details);
        QCOMPARE(sheet.texts(), lines);
        QCOMPARE(sheet.score, score);
    }
};

QTEST_GUILESS_MAIN(TestWatchlistTvdbSignal)
#include "tst_watchlisttvdbsignal.moc"
