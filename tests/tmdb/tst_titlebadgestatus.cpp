#include "tmdb/TitleBadgeStatus.h"

#include <QTest>

using namespace kivora;
using namespace kivora::TMDB;

namespace {

std::optional<WatchlistItem> itemIn(WatchlistStatus status)
{
    WatchlistItem item;
    item.status = status;
    return item;
}

} // namespace

class TestTitleBadgeStatus : public QObject
{
    Q_OBJECT

private slots:
    void badge_data()
    {
        using S = WatchlistStatus;
        QTest::addColumn<bool>("inLibrary");
        QTest::addColumn<std::optional<WatchlistItem>>("item");
        QTest::addColumn<std::optional<WatchlistItem>>("otherItem");
        QTest::addColumn<WatchlistStatus>("expected");

        const std::optional<WatchlistItem> none;
        QTest::newRow("unavailable item stays unavailable in the library")
            << true << itemIn(S::unavailable) << none << S::unavailable;
        QTest::newRow("unmatchable item stays unmatchable in the library")
            << true << itemIn(S::unmatchable) << itemIn(S::unmatchable) << S::unmatchable;
        QTest::newRow("failed item in the library is organised")
            << true << itemIn(S::failed) << none << S::organized;
        QTest::newRow("requested item in the library is organised")
            << true << itemIn(S::requested) << none << S::organized;
        QTest::newRow("downloading item outside the library keeps its status")
            << false << itemIn(S::downloading) << none << S::downloading;
        QTest::newRow("item outranks a failed match")
            << false << itemIn(S::requested) << itemIn(S::unmatchable) << S::requested;
        QTest::newRow("only a failed match, even in the library")
            << true << none << itemIn(S::unmatchable) << S::unmatchable;
        QTest::newRow("nothing asked, in the library") << true << none << none << S::organized;
        QTest::newRow("nothing asked, not in the library") << false << none << none << S::watchlist;
    }

    void badge()
    {
        QFETCH(bool, inLibrary);
        QFETCH(std::optional<WatchlistItem>, item);
        QFETCH(std::optional<WatchlistItem>, otherItem);
        QFETCH(WatchlistStatus, expected);
        QCOMPARE(titleBadgeStatus(inLibrary, item, otherItem), expected);
    }
};

QTEST_GUILESS_MAIN(TestTitleBadgeStatus)
#include "tst_titlebadgestatus.moc"
