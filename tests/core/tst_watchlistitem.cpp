#include "OptionalPrinting.h"
#include "core/models/MediaType.h"
#include "core/models/ParsedInfo.h"
#include "core/models/WatchlistItem.h"

#include <QSet>
#include <QTest>
#include <QTimeZone>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

const QDateTime now(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());

WatchlistItem sampleItem()
{
    WatchlistItem item;
    item.id = QUuid(u"6F1C2B7E-1A3D-4E55-9C7B-2B9E0F3A4D11"_s);
    item.tmdbId = 95396;
    item.title = u"Severance"_s;
    item.year = 2022;
    item.overview = u"Mark leads a team of office workers."_s;
    item.backdropPath = u"/b.jpg"_s;
    item.genres = {u"Drama"_s, u"Mystery"_s};
    item.mediaType = MediaType::series;
    item.status = WatchlistStatus::requested;
    item.dateAdded = now.addDays(-3);
    item.dateStatusChanged = now.addDays(-1);
    return item;
}

} // namespace

class TestWatchlistItem : public QObject
{
    Q_OBJECT

private slots:
    void mediaTypes()
    {
        QVERIFY(mediaTypeFromString(u"series"_s) == MediaType::series);
        QVERIFY(!mediaTypeFromString(u"Series"_s));
        QVERIFY(!mediaTypeFromString(u"show"_s));
        QCOMPARE(mediaKey(0, true), u"tv-0"_s);
        QCOMPARE(mediaKey(603, false), u"movie-603"_s);
        QCOMPARE(mediaKey(-5, true), u"tv--5"_s);
    }

    void parsedInfoComparesEveryField()
    {
        ParsedInfo a;
        a.title = u"Show"_s;
        a.year = u"2019"_s;
        a.mediaType = MediaType::series;
        ParsedInfo b = a;
        QVERIFY(a == b);
        b.seasonFromSxxExxPattern = true;
        QVERIFY(a != b);
        b = a;
        b.releaseGroup = QString();
        QVERIFY(a != b); // empty is not absent
    }

    void statuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<WatchlistStatus>("status");
        QTest::newRow("raw value") << u"downloading"_s << WatchlistStatus::downloading;
        QTest::newRow("older pending") << u"pending"_s << WatchlistStatus::watchlist;
        QTest::newRow("older sentToServer") << u"sentToServer"_s << WatchlistStatus::requested;
        QTest::newRow("capitalised raw value") << u"Organized"_s << WatchlistStatus::watchlist;
        QTest::newRow("empty") << QString() << WatchlistStatus::watchlist;
    }

    void statuses()
    {
        QFETCH(QString, text);
        QFETCH(WatchlistStatus, status);
        QVERIFY(watchlistStatusFromServerValue(text) == status);
    }

    void statusTable()
    {
        QVERIFY(!watchlistStatusFromString(u"Organized"_s));
        QVERIFY(!watchlistStatusFromString(u"pending"_s));
        const QList<std::tuple<WatchlistStatus, QString, int>> rows {
            {WatchlistStatus::watchlist, u"Queued"_s, 1},
            {WatchlistStatus::requested, u"Queued"_s, 2},
            {WatchlistStatus::downloading, u"On Its Way"_s, 3},
            {WatchlistStatus::downloaded, u"On Its Way"_s, 4},
            {WatchlistStatus::processing, u"On Its Way"_s, 5},
            {WatchlistStatus::organized, u"Watchable"_s, 6},
            {WatchlistStatus::failed, u"Queued"_s, 0},
            {WatchlistStatus::unmatchable, u"Unavailable"_s, 0},
            {WatchlistStatus::skipped, u"Queued"_s, 0},
            {WatchlistStatus::unavailable, u"Unavailable"_s, 0},
        };
        for (const auto &[status, label, step] : rows) {
            QVERIFY(watchlistStatusFromString(toString(status)) == status);
            QCOMPARE(simpleLabel(status), label);
            QCOMPARE(pipelineStep(status), step);
        }
        QCOMPARE(awaitingDownloadStatuses(),
                 (QSet {WatchlistStatus::requested, WatchlistStatus::downloading}));
    }

    void equalityLeavesOutRefreshedFields()
    {
        const WatchlistItem item = sampleItem();
        WatchlistItem refreshed = item;
        refreshed.overview = u"A new synopsis."_s;
        refreshed.backdropPath.reset();
        refreshed.dateAdded = now;
        refreshed.dateStatusChanged = now;
        QVERIFY(refreshed == item);
        QCOMPARE(qHash(refreshed), qHash(item));
        // Change detection still sees them.
        QVERIFY(!refreshed.isIdentical(item));
        QVERIFY(item.isIdentical(WatchlistItem(item)));

        WatchlistItem failed = item;
        failed.errorMessage = u"Release failed after 2 attempt(s)"_s;
        QVERIFY(failed != item);
        QCOMPARE(qHash(failed), qHash(item));
        QSet<WatchlistItem> set {item, failed};
        QCOMPARE(set.size(), 2);

        WatchlistItem reordered = item;
        reordered.genres = {u"Mystery"_s, u"Drama"_s};
        QVERIFY(reordered != item);
    }

    void textComparesCanonically()
    {
        WatchlistItem composed = sampleItem();
        composed.title = u"Am\u00E9lie"_s;
        WatchlistItem decomposed = composed;
        decomposed.title = u"Ame\u0301lie"_s;
        QVERIFY(composed == decomposed);
        QVERIFY(composed.isIdentical(decomposed));
    }

    void displayTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<int>>("year");
        QTest::addColumn<std::optional<QString>>("episodeTag");
        QTest::addColumn<QString>("displayTitle");
        QTest::addColumn<QString>("withoutYear");
        using Y = std::optional<int>;
        using T = std::optional<QString>;
        QTest::newRow("episode") << u"Severance (2022)"_s << Y(2022) << T(u"S02E03"_s)
                                 << u"Severance S2, E3"_s << u"Severance"_s;
        QTest::newRow("season") << u"Severance"_s << Y() << T(u"S02"_s) << u"Severance Season 2"_s
                                << u"Severance"_s;
        QTest::newRow("film") << u"Alien"_s << Y(1979) << T() << u"Alien (1979)"_s << u"Alien"_s;
        QTest::newRow("year already in title")
            << u"Alien (1979)"_s << Y(1979) << T() << u"Alien (1979)"_s << u"Alien"_s;
        QTest::newRow("another year in title")
            << u"Dune (1984)"_s << Y(2021) << T() << u"Dune (1984) (2021)"_s << u"Dune (1984)"_s;
        QTest::newRow("no year") << u"Alien (1979)"_s << Y() << T() << u"Alien (1979)"_s
                                 << u"Alien (1979)"_s;
    }

    void displayTitles()
    {
        QFETCH(QString, title);
        QFETCH(std::optional<int>, year);
        QFETCH(std::optional<QString>, episodeTag);
        QFETCH(QString, displayTitle);
        QFETCH(QString, withoutYear);
        WatchlistItem item = sampleItem();
        item.title = title;
        item.year = year;
        item.episodeTag = episodeTag;
        QCOMPARE(item.displayTitle(), displayTitle);
        QCOMPARE(item.titleWithoutYear(), withoutYear);
    }

    void statusLabelsAndSets()
    {
        WatchlistItem item = sampleItem();
        item.status = WatchlistStatus::failed;
        QCOMPARE(item.simpleStatusLabel(), u"Queued"_s);
        item.errorMessage = u"Radarr could not be reached"_s;
        QCOMPARE(item.simpleStatusLabel(), u"Radarr could not be reached"_s);
        QVERIFY(item.isFailed() && !item.isInFlight() && !item.isOrganized());
        item.status = WatchlistStatus::processing;
        QCOMPARE(item.simpleStatusLabel(), u"On Its Way"_s);
        QVERIFY(item.isInFlight());
    }

    void activeWindows()
    {
        WatchlistItem item = sampleItem();
        QVERIFY(!item.isReGrabActive(now));
        item.reGrabRequestedAt = now.addSecs(-(24 * 3600 - 60));
        QVERIFY(item.isReGrabActive(now));
        item.reGrabRequestedAt = now.addSecs(-24 * 3600);
        QVERIFY(!item.isReGrabActive(now));
        item.reGrabRequestedAt = now.addSecs(3600); // ahead of the clock
        QVERIFY(item.isReGrabActive(now));
        item.bestAvailableRequestedAt = now.addMSecs(-(24 * 3600 * 1000 - 1));
        QVERIFY(item.isBestAvailableActive(now));
    }

    void resetToWatchlist()
    {
        WatchlistItem item = sampleItem();
        item.status = WatchlistStatus::failed;
        item.errorMessage = u"boom"_s;
        item.radarrId = 7;
        const WatchlistItem reset = item.resetToWatchlist(now);
        QVERIFY(reset.status == WatchlistStatus::watchlist);
        QCOMPARE(reset.errorMessage, std::nullopt);
        QCOMPARE(reset.dateStatusChanged, now);
        QCOMPARE(reset.radarrId, 7);
        QCOMPARE(reset.dateAdded, item.dateAdded);
    }
};

QTEST_GUILESS_MAIN(TestWatchlistItem)
#include "tst_watchlistitem.moc"
